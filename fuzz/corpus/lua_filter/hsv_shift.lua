-- HSV shift: hue turned by slider 1 (a whole turn at 1), saturation scaled by twice
-- slider 2 (unchanged at 0.5; 0.5 when the slider is 0). Grey pixels stay grey.
local turn = sliderVal1 * 360
local saturation = sliderVal2 > 0 and sliderVal2 * 2 or 1
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local h, s, v = get_hsv(x, y)
    if h >= 0 then
      set_hsv(x, y, (h + turn) % 360, s * saturation, v)
    end
  end
end
