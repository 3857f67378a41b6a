-- Posterize: each channel held to a few levels (slider 1: 2 levels at 0 up to 16 at 1).
local levels = 2 + math.floor(sliderVal1 * 14)
local step = 1 / (levels - 1)
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local r, g, b = get_rgb(x, y)
    set_rgb(x, y, math.floor(r / step + 0.5) * step, math.floor(g / step + 0.5) * step,
            math.floor(b / step + 0.5) * step)
  end
end
