-- Emboss: each pixel lit from the top left by the slope of the brightness around it, on
-- middle grey. Slider 1 sets the depth (1 at 0).
local depth = sliderVal1 > 0 and sliderVal1 * 4 or 1
for y = 0, height - 1 do
  for x = 0, width - 1 do
    -- Reads outside the canvas are black: the edges take their own pixel instead.
    local x0, y0 = x > 0 and x - 1 or x, y > 0 and y - 1 or y
    local x1, y1 = x < width - 1 and x + 1 or x, y < height - 1 and y + 1 or y
    local slope = get_value(x1, y1) - get_value(x0, y0)
    set_value(x, y, 0.5 + slope * depth)
  end
end
