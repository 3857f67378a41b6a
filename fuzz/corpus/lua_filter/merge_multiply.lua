-- Merge with a blend mode: a warm gradient from top to bottom laid over the layer in
-- Multiply mode, then a soft vignette in Soft Light. The layer is changed by the merges
-- themselves; the picture the run lays at the end is the layer as merged.
for y = 0, height - 1 do
  local t = y / (height - 1)
  for x = 0, width - 1 do
    set_rgba(x, y, 1, 0.85 - 0.3 * t, 0.6 - 0.4 * t, 1)
  end
end
merge(MERGE_MULTIPLY, 1)

local cx, cy = (width - 1) / 2, (height - 1) / 2
local reach = math.sqrt(cx * cx + cy * cy)
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local d = math.sqrt((x - cx) ^ 2 + (y - cy) ^ 2) / reach
    set_rgba(x, y, 0.5 - 0.4 * d * d, 0.5 - 0.4 * d * d, 0.5 - 0.4 * d * d, 1)
  end
end
merge(MERGE_SOFT_LIGHT, 1)
-- What the run lays at the end: the merged layer as it now reads.
for y = 0, height - 1 do
  for x = 0, width - 1 do
    set_rgba(x, y, get_rgba(x, y))
  end
end
