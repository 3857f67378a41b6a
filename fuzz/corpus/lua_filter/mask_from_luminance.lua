-- Mask from luminance: bright parts of the picture are selected, dark parts protected.
-- Slider 1 is the threshold below which nothing is selected. The picture is left as it is.
local threshold = sliderVal1
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local r, g, b = get_rgb(x, y)
    local luma = 0.299 * r + 0.587 * g + 0.114 * b
    if luma <= threshold then
      set_mask(x, y, 0)
    else
      set_mask(x, y, (luma - threshold) / (1 - threshold))
    end
  end
end
