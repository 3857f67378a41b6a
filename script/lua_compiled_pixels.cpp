/*
 * Supplies the Lua source of pixel functions that LuaJIT runs over raw FFI pointers. The host
 * loads this chunk and calls it with these values, in the order named on its first line: the two
 * pictures, the mask or nil, the single-buffer byte, the cancel word, the byte-to-fraction table,
 * a zero pixel, the canvas size, eight C colour conversions and a cancel callback. The chunk casts
 * each pointer once, then defines global get_ and set_ functions that replace the C closures of
 * the same names. Reads go through R, which single_buffer points at the destination or the source
 * while writing the byte the host reads back after the run.
 */
#include "script/lua_compiled_pixels.h"

namespace calv {

// Each returned function counts its calls and checks the cancel word once every 4096 calls; a
// nonzero word calls back into C, which raises an error only once the request is due. Coordinates
// are truncated toward zero, and anything above -1 counts as 0. So at(-0.5, 0) is pixel 0, and
// at(3.7, 2) on a 10-wide canvas is pixel 23, bytes 92 to 95.
const char* CompiledPixelFunctions() {
    // Writes clamp v x 255 to 0..255 and the byte store truncates, so set_value(x, y, 0.5) stores
    // 127; set_mask scales by 65535 and floors, so 0.5 stores 32767. Outside the canvas, reads
    // give zeros, colour-space reads convert the zero pixel and writes do nothing; without a mask,
    // get_mask gives 0 and set_mask does nothing.
    return R"lua(
local source, dest, mask, singleWord, cancelWord, fractions, zero, W, H,
      hsvOf, hslOf, labOf, cmykOf, setHsv, setHsl, setLab, setCmyk, cancelled = ...
local ffi = require("ffi")
local floor, tonumber = math.floor, tonumber

local S = ffi.cast("uint8_t*", source)
local D = ffi.cast("uint8_t*", dest)
local M = mask and ffi.cast("uint16_t*", mask) or nil
local single = ffi.cast("uint8_t*", singleWord)
local cancel = ffi.cast("const volatile int32_t*", cancelWord)
local F = ffi.cast("const double*", fractions)
local Z = ffi.cast("const uint8_t*", zero)
local R = single[0] ~= 0 and D or S -- the picture reads come from

local read3 = "void (*)(const uint8_t*, double*)"
local write3 = "void (*)(uint8_t*, double, double, double)"
hsvOf, hslOf, labOf, cmykOf = ffi.cast(read3, hsvOf), ffi.cast(read3, hslOf), ffi.cast(read3, labOf), ffi.cast(read3, cmykOf)
setHsv, setHsl, setLab = ffi.cast(write3, setHsv), ffi.cast(write3, setHsl), ffi.cast(write3, setLab)
setCmyk = ffi.cast("void (*)(uint8_t*, double, double, double, double)", setCmyk)
local out = ffi.new("double[4]")

-- The host's cancel, looked at every 4096 calls through a counter kept in memory: the
-- compiler would read the cancel word itself only once, before a loop.
local ticks = ffi.new("int32_t[1]", 4096)
local function poll()
  local t = ticks[0] - 1
  if t < 0 then
    t = 4096
    if cancel[0] ~= 0 then cancelled() end
  end
  ticks[0] = t
end

-- The index of pixel (x, y), coordinates truncated toward zero; -1 outside the canvas.
local function at(x, y)
  x, y = tonumber(x) or 0, tonumber(y) or 0
  if x > -1 and x < W and y > -1 and y < H then
    if x < 0 then x = 0 else x = floor(x) end
    if y < 0 then y = 0 else y = floor(y) end
    return y * W + x
  end
  return -1
end

-- v x 255 held to 0..255; storing it into a byte truncates it toward zero.
local function byte(v)
  v = (tonumber(v) or 0) * 255
  if v > 0 then
    if v < 255 then return v end
    return 255
  end
  return 0
end

local function n(v) return tonumber(v) or 0 end

function get_value(x, y)
  poll()
  local i = at(x, y)
  if i < 0 then return 0 end
  local o = i * 4
  return (F[R[o]] + F[R[o + 1]] + F[R[o + 2]]) / 3
end

function set_value(x, y, v)
  poll()
  local i = at(x, y)
  if i < 0 then return end
  local o, b = i * 4, byte(v)
  D[o], D[o + 1], D[o + 2] = b, b, b
end

function get_rgb(x, y)
  poll()
  local i = at(x, y)
  if i < 0 then return 0, 0, 0 end
  local o = i * 4
  return F[R[o]], F[R[o + 1]], F[R[o + 2]]
end

function set_rgb(x, y, r, g, b)
  poll()
  local i = at(x, y)
  if i < 0 then return end
  local o = i * 4
  D[o], D[o + 1], D[o + 2] = byte(r), byte(g), byte(b)
end

function get_alpha(x, y)
  poll()
  local i = at(x, y)
  if i < 0 then return 0 end
  return F[R[i * 4 + 3]]
end

function set_alpha(x, y, a)
  poll()
  local i = at(x, y)
  if i < 0 then return end
  D[i * 4 + 3] = byte(a)
end

function get_rgba(x, y)
  poll()
  local i = at(x, y)
  if i < 0 then return 0, 0, 0, 0 end
  local o = i * 4
  return F[R[o]], F[R[o + 1]], F[R[o + 2]], F[R[o + 3]]
end

function set_rgba(x, y, r, g, b, a)
  poll()
  local i = at(x, y)
  if i < 0 then return end
  local o = i * 4
  D[o], D[o + 1], D[o + 2], D[o + 3] = byte(r), byte(g), byte(b), byte(a)
end

local function pixel(x, y)
  local i = at(x, y)
  if i < 0 then return Z end
  return R + i * 4
end

-- The colour-space functions: the conversion itself is the C one, called directly.
local function reader(convert)
  return function(x, y)
    poll()
    convert(pixel(x, y), out)
    return out[0], out[1], out[2]
  end
end

local function writer(convert)
  return function(x, y, a, b, c)
    poll()
    local i = at(x, y)
    if i >= 0 then convert(D + i * 4, n(a), n(b), n(c)) end
  end
end

get_hsv, set_hsv = reader(hsvOf), writer(setHsv)
get_hsl, set_hsl = reader(hslOf), writer(setHsl)
get_lab, set_lab = reader(labOf), writer(setLab)

function get_cmyk(x, y)
  poll()
  cmykOf(pixel(x, y), out)
  return out[0], out[1], out[2], out[3]
end

function set_cmyk(x, y, c, m, ye, k)
  poll()
  local i = at(x, y)
  if i >= 0 then setCmyk(D + i * 4, n(c), n(m), n(ye), n(k)) end
end

function get_mask(x, y)
  poll()
  local i = at(x, y)
  if i < 0 or not M then return 0 end
  return M[i] / 65535
end

function set_mask(x, y, v)
  poll()
  local i = at(x, y)
  if i < 0 or not M then return end
  v = n(v) * 65535
  if v > 0 then
    if v < 65535 then v = floor(v) else v = 65535 end
  else
    v = 0
  end
  M[i] = v
end

function single_buffer(on)
  if on then
    single[0], R = 1, D
  else
    single[0], R = 0, S
  end
end
)lua";
}

}  // namespace calv
