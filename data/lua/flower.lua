-- A flower painted with the brush: a paint script the paint-script player plays back.
-- Only the paint functions are used; `width` and `height` give the canvas size.

local s = math.min(width, height)
local cx, cy = width * 0.5, height * 0.36   -- the middle of the flower

paint_open(2024)

-- A stroke through a list of {x, y, pressure} points.
local function stroke(points)
  paint_stroke_start(points[1][1], points[1][2])
  for i = 1, #points do
    paint_stroke_pos(points[i][1], points[i][2], points[i][3])
  end
  paint_stroke_stop()
end

-- A stroke from (x1, y1) to (x2, y2) whose pressure swells from `thin` to full in the
-- middle and back: the shape of a petal or a leaf.
local function swell(x1, y1, x2, y2, thin, bend)
  local points = {}
  local n = 16
  local dx, dy = x2 - x1, y2 - y1
  for i = 0, n do
    local t = i / n
    local lift = math.sin(t * math.pi) * bend   -- the midrib curves to one side
    local x = x1 + dx * t - dy * lift
    local y = y1 + dy * t + dx * lift
    local p = thin + (1 - thin) * math.sin(t * math.pi)
    points[#points + 1] = {x, y, p}
  end
  stroke(points)
end

-- Grass along the bottom: chalk blades in two greens, leaning this way and that.
paint_select_brush(2, 1, 0)
paint_brush_size(s * 0.016)
paint_brush_density(0.6)   -- the grit lets through part of the paint
for i = 0, 60 do
  local x = width * (i + 0.5) / 61
  local lean = math.sin(i * 1.7) * s * 0.04
  if i % 2 == 0 then paint_brush_color(0.30, 0.55, 0.20) else paint_brush_color(0.45, 0.65, 0.25) end
  paint_line(x, height, x + lean, height * (0.88 + 0.04 * math.sin(i * 2.3)))
end
paint_brush_density(1)

-- The stem: a firm stroke swaying a little on its way up.
paint_select_brush(1, 0, 0)
paint_brush_color(0.18, 0.48, 0.16)
paint_brush_size(s * 0.028)
local stem = {}
for i = 0, 12 do
  local t = i / 12
  stem[#stem + 1] = {cx + math.sin(t * math.pi * 1.3) * s * 0.04, height * 0.97 - t * (height * 0.97 - cy), 1}
end
stroke(stem)

-- Two leaves on the stem, a lighter vein down each.
paint_select_brush(1, 1, 0)
paint_brush_size(s * 0.09)
paint_brush_color(0.22, 0.58, 0.20)
swell(cx + s * 0.03, height * 0.74, cx + s * 0.30, height * 0.62, 0.15, 0.12)
swell(cx + s * 0.02, height * 0.82, cx - s * 0.26, height * 0.70, 0.15, -0.12)
paint_select_brush(1, 0, 0)
paint_brush_size(s * 0.008)
paint_brush_color(0.55, 0.78, 0.45)
swell(cx + s * 0.05, height * 0.735, cx + s * 0.27, height * 0.63, 0.3, 0.12)
swell(cx + s * 0.04, height * 0.815, cx - s * 0.23, height * 0.71, 0.3, -0.12)

-- Eight petals around the middle, each with a paler stroke along it.
local petals = 8
for k = 0, petals - 1 do
  local a = k * 2 * math.pi / petals + 0.2
  local x1, y1 = cx + math.cos(a) * s * 0.04, cy + math.sin(a) * s * 0.04
  local x2, y2 = cx + math.cos(a) * s * 0.25, cy + math.sin(a) * s * 0.25
  paint_select_brush(1, 1, 0)
  paint_brush_size(s * 0.12)
  paint_brush_color(0.90, 0.30, 0.52)
  swell(x1, y1, x2, y2, 0.35, 0.05)
  paint_select_brush(1, 2, 0)
  paint_brush_size(s * 0.05)
  paint_brush_opacity(0.6)
  paint_brush_color(0.99, 0.72, 0.82)
  swell(x1, y1, cx + math.cos(a) * s * 0.20, cy + math.sin(a) * s * 0.20, 0.3, 0.05)
  paint_brush_opacity(1)
end

-- The middle: a golden disc with dark seeds on a spiral.
paint_select_brush(1, 1, 0)
paint_brush_size(s * 0.13)
paint_brush_color(0.98, 0.75, 0.10)
paint_dab(cx, cy, 1)
paint_select_brush(1, 0, 0)
paint_brush_size(s * 0.014)
paint_brush_color(0.45, 0.25, 0.05)
for i = 1, 40 do
  local r = math.sqrt(i / 40) * s * 0.05
  local a = i * 2.39996   -- the golden angle
  paint_dab(cx + math.cos(a) * r, cy + math.sin(a) * r, 1)
end

paint_close()
