-- Sepia: the picture's brightness in warm brown tones. Slider 2 mixes it with the original
-- (1 = all sepia; 0 counts as 1).
local amount = sliderVal2 > 0 and sliderVal2 or 1
for y = 0, height - 1 do
  for x = 0, width - 1 do
    local r, g, b = get_rgb(x, y)
    local sr = 0.393 * r + 0.769 * g + 0.189 * b
    local sg = 0.349 * r + 0.686 * g + 0.168 * b
    local sb = 0.272 * r + 0.534 * g + 0.131 * b
    set_rgb(x, y, r + (sr - r) * amount, g + (sg - g) * amount, b + (sb - b) * amount)
  end
end
