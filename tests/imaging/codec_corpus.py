"""Writes the codec test corpus and PIL's decoding of every file.

    codec_corpus.py OUTDIR NAME...

For each NAME it writes OUTDIR/NAME.<ext> (by PIL where PIL can write the variant, by the
byte-level writers below where it cannot) and OUTDIR/NAME.rgba: PIL's decoding as width
and height (two little-endian 32-bit words) then RGBA rows, or nothing when PIL cannot
read it. 16-bit samples narrow to their high byte, the engine's rule (PIL's own
conversion of 16-bit grey clips at 255). Variants PIL reads differently or not at all are
decoded from a twin file that holds the same picture in a form PIL reads as meant; each
such twin says why.
"""
import io
import struct
import sys
import zlib

from PIL import Image

W, H = 21, 13  # odd sizes: row padding, partial bytes, every interlace pass


def s16(x, y, c):
    """A 16-bit sample whose low byte differs from its high byte's rounding."""
    return ((x * 37 + y * 101 + c * 53) * 257 + x * 13 + y * 7 + c * 91) & 0xFFFF


def s8(x, y, c):
    return s16(x, y, c) >> 8


def alpha8(x, y):
    return 0 if x == 0 else 255 if x == W - 1 else (x * 29 + y * 11) & 0xFF


PALETTE = [((i * 67) & 255, (i * 151 + 40) & 255, (255 - i * 23) & 255) for i in range(256)]


def index(x, y, colours):
    return (x + 3 * y + x * y) % colours


def pil_rgba(alpha=True):
    im = Image.new("RGBA" if alpha else "RGB", (W, H))
    im.putdata([(s8(x, y, 0), s8(x, y, 1), s8(x, y, 2), alpha8(x, y))[: 4 if alpha else 3]
                for y in range(H) for x in range(W)])
    return im


def pil_grey():
    im = Image.new("L", (W, H))
    im.putdata([s8(x, y, 0) for y in range(H) for x in range(W)])
    return im


def pil_paletted(colours=256, transparent=None):
    im = Image.new("P", (W, H))
    im.putpalette([v for c in PALETTE[:colours] for v in c])
    im.putdata([index(x, y, colours) for y in range(H) for x in range(W)])
    if transparent is not None:
        im.info["transparency"] = transparent
    return im


def saved(im, fmt, **options):
    out = io.BytesIO()
    im.save(out, fmt, **options)
    return out.getvalue()


# PNG ----------------------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(colour_type, depth, pixel, palette=None, trns=None, interlace=False, gamma=None):
    """A PNG of W x H: pixel(x, y) gives the samples of one pixel."""
    def row(xs, y):
        if depth >= 8:
            fmt = ">H" if depth == 16 else "B"
            return b"".join(struct.pack(fmt, v) for x in xs for v in pixel(x, y))
        packed, acc, bits = bytearray(), 0, 0
        for x in xs:
            acc, bits = acc << depth | pixel(x, y)[0], bits + depth
            if bits == 8:
                packed.append(acc)
                acc = bits = 0
        if bits:
            packed.append(acc << (8 - bits))
        return bytes(packed)

    raw = bytearray()
    for x0, y0, dx, dy in (ADAM7 if interlace else [(0, 0, 1, 1)]):
        xs = range(x0, W, dx)
        if len(xs):
            for y in range(y0, H, dy):
                raw += b"\0" + row(xs, y)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, depth, colour_type, 0, 0, int(interlace)))
    if gamma:
        out += chunk(b"gAMA", struct.pack(">I", gamma))
    if palette:
        out += chunk(b"PLTE", bytes(v for c in palette for v in c))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    return out + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")


def grey_at(depth):
    top = (1 << depth) - 1
    return lambda x, y: ((s16(x, y, 0) >> (16 - depth)) & top,) if depth < 16 else (s16(x, y, 0),)


def png_grey(depth, key=False, interlace=False):
    pixel = grey_at(depth)
    trns = struct.pack(">H", pixel(3, 2)[0]) if key else None
    return png(0, depth, pixel, trns=trns, interlace=interlace)


def png_grey16_key():
    # The key matches pixel (3, 2); pixel (4, 2) shares its high byte only and stays opaque.
    key = s16(3, 2, 0)
    pixel = lambda x, y: ((key & 0xFF00) | ((key + 1) & 0xFF),) if (x, y) == (4, 2) else (s16(x, y, 0),)
    return png(0, 16, pixel, trns=struct.pack(">H", key))


def png_rgb(depth, key=False, interlace=False):
    pixel = (lambda x, y: tuple(s16(x, y, c) for c in range(3))) if depth == 16 else \
        (lambda x, y: tuple(s8(x, y, c) for c in range(3)))
    k = pixel(5, 4)
    if depth == 16 and key:
        near = (k[0], k[1], (k[2] & 0xFF00) | ((k[2] + 1) & 0xFF))
        pixel = (lambda base: lambda x, y: near if (x, y) == (6, 4) else base(x, y))(pixel)
    return png(2, depth, pixel, trns=struct.pack(">HHH", *k) if key else None, interlace=interlace)


def png_rgb16_key_as_alpha():
    keyed = png_rgb(16, key=True)
    im = Image.open(io.BytesIO(keyed)).convert("RGB").convert("RGBA")  # the high bytes, all opaque
    im.putpixel((5, 4), im.getpixel((5, 4))[:3] + (0,))
    return saved(im, "PNG")


def png_palette(depth, alphas=None, interlace=False):
    colours = 1 << depth
    return png(3, depth, lambda x, y: (index(x, y, colours),), palette=PALETTE[:colours],
               trns=bytes(alphas) if alphas is not None else None, interlace=interlace)


def png_alpha(colour_type, depth, interlace=False, gamma=None):
    if depth == 16:
        pixel = lambda x, y: tuple(s16(x, y, c) for c in range(3 if colour_type == 6 else 1)) + \
            (alpha8(x, y) << 8 | (x * 37 & 0xFF),)
    else:
        pixel = lambda x, y: tuple(s8(x, y, c) for c in range(3 if colour_type == 6 else 1)) + (alpha8(x, y),)
    return png(colour_type, depth, pixel, interlace=interlace, gamma=gamma)


# BMP ----------------------------------------------------------------------------------

def bmp_file(info, palette, bits):
    at = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", at + len(bits), 0, 0, at) + info + palette + bits


def bmp_info(bpp, compression=0, height=H, colours=0, size_image=0):
    return struct.pack("<IiiHHIIiiII", 40, W, height, 1, bpp, compression, size_image, 2835, 2835, colours, 0)


def bgr0(colours):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE[:colours])


def packed_rows(bpp, value, top_down=False):
    """Rows of `bpp`-bit pixels padded to 4 bytes, bottom row first unless top_down."""
    out = b""
    for y in (range(H) if top_down else reversed(range(H))):
        bits, acc, n = bytearray(), 0, 0
        for x in range(W):
            v = value(x, y)
            if bpp >= 8:
                bits += v
            else:
                acc, n = acc << bpp | v, n + bpp
                if n == 8:
                    bits.append(acc)
                    acc = n = 0
        if n:
            bits.append(acc << (8 - n))
        out += bytes(bits) + b"\0" * (-len(bits) % 4)
    return out


def bmp_rle(depth):
    """RLE8 or RLE4: runs, literal runs and a row ended early."""
    colours = 1 << depth
    stream = bytearray()
    for y in reversed(range(H)):
        row = [index(x // 3, y, colours) for x in range(W)]
        if y == 5:
            row = row[:7]  # the rest of the row is index 0
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and row[x + run] == row[x] and run < 255:
                run += 1
            if run >= 2 or len(row) - x < 4:
                stream += bytes((run, row[x] * 17 if depth == 4 else row[x]))
                x += run
                continue
            literal = 4  # an even count: two pixels a byte in RLE4
            data = row[x:x + literal]
            stream += bytes((0, literal))
            if depth == 8:
                stream += bytes(data)
                pad = literal % 2
            else:
                stream += bytes((data[0] << 4 | data[1], data[2] << 4 | data[3]))
                pad = 0
            stream += b"\0" * pad
            x += literal
        stream += b"\0\0"  # end of row
    stream += b"\0\1"  # end of picture
    return bmp_file(bmp_info(depth, 1 if depth == 8 else 2, size_image=len(stream)), bgr0(colours), bytes(stream))


def bmp_os2(bpp):
    info = struct.pack("<IHHHH", 12, W, H, 1, bpp)
    palette = b"".join(bytes((b, g, r)) for r, g, b in PALETTE[:256]) if bpp == 8 else b""
    value = (lambda x, y: bytes((index(x, y, 256),))) if bpp == 8 else \
        (lambda x, y: bytes((s8(x, y, 2), s8(x, y, 1), s8(x, y, 0))))
    return bmp_file(info, palette, packed_rows(bpp, value))


def bmp_bitfields16(masks):
    r, g, b = masks
    green_bits = 6 if g == 0x7E0 else 5

    def value(x, y):
        v = (s8(x, y, 0) >> 3) << (11 if green_bits == 6 else 10) | (s8(x, y, 1) >> (8 - green_bits)) << 5 | s8(x, y, 2) >> 3
        return struct.pack("<H", v)
    return bmp_file(bmp_info(16, 3), struct.pack("<III", r, g, b), packed_rows(16, value))


def bmp_rgb16():
    value = lambda x, y: struct.pack("<H", (s8(x, y, 0) >> 3) << 10 | (s8(x, y, 1) >> 3) << 5 | s8(x, y, 2) >> 3)
    return bmp_file(bmp_info(16), b"", packed_rows(16, value))


def bmp_v5_bgra():
    info = struct.pack("<IiiHHIIiiII", 124, W, H, 1, 32, 3, 0, 2835, 2835, 0, 0)
    info += struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000) + b"sRGB" + b"\0" * (124 - 56 - 4)
    value = lambda x, y: bytes((s8(x, y, 2), s8(x, y, 1), s8(x, y, 0), alpha8(x, y)))
    return bmp_file(info, b"", packed_rows(32, value))


def bmp_rgb32(alpha):
    value = lambda x, y: bytes((s8(x, y, 2), s8(x, y, 1), s8(x, y, 0), alpha8(x, y) if alpha else 0))
    return bmp_file(bmp_info(32), b"", packed_rows(32, value))


def bmp_top_down(bpp):
    colours = 16
    value = (lambda x, y: index(x, y, colours)) if bpp == 4 else \
        (lambda x, y: bytes((s8(x, y, 2), s8(x, y, 1), s8(x, y, 0))))
    return bmp_file(bmp_info(bpp, height=-H, colours=colours if bpp == 4 else 0), bgr0(colours) if bpp == 4 else b"",
                    packed_rows(bpp, value, top_down=True))


def bmp_palette(bpp, colours):
    return bmp_file(bmp_info(bpp, colours=colours), bgr0(colours), packed_rows(bpp, lambda x, y: (
        bytes((index(x, y, colours),)) if bpp == 8 else index(x, y, colours))))


# TGA ----------------------------------------------------------------------------------

def tga_header(kind, bpp, descriptor, map_first=0, map_length=0, map_bits=0, id_text=b""):
    return struct.pack("<BBBHHBHHHHBB", len(id_text), 1 if map_length else 0, kind, map_first, map_length, map_bits,
                       0, 0, W, H, bpp, descriptor) + id_text


def tga_rows(top_first):
    return range(H) if top_first else reversed(range(H))


def tga_rle(pixels):
    """Run-length packets over a list of pixel byte strings, runs across row ends."""
    out, i = bytearray(), 0
    while i < len(pixels):
        run = 1
        while i + run < len(pixels) and pixels[i + run] == pixels[i] and run < 128:
            run += 1
        if run > 1:
            out += bytes((0x80 | (run - 1),)) + pixels[i]
        else:
            j = i + 1
            while j < len(pixels) and j - i < 128 and (j + 1 >= len(pixels) or pixels[j + 1] != pixels[j]):
                j += 1
            out += bytes((j - i - 1,)) + b"".join(pixels[i:j])
            run = j - i
        i += run
    return bytes(out)


def tga_16(rle, top_first):
    pixels = [struct.pack("<H", (0x8000 if alpha8(x, y) > 127 else 0) | (s8(x // 2, y, 0) >> 3) << 10 |
                          (s8(x // 2, y, 1) >> 3) << 5 | s8(x // 2, y, 2) >> 3)
              for y in tga_rows(top_first) for x in range(W)]
    body = tga_rle(pixels) if rle else b"".join(pixels)
    return tga_header(10 if rle else 2, 16, (0x20 if top_first else 0) | 1) + body


def tga_mapped(rle, top_first, map_bits, first=0):
    """Colour-mapped, with a map that starts at `first` and entries of `map_bits`."""
    colours = 200
    def entry(i):
        r, g, b = PALETTE[i]
        if map_bits == 16:
            return struct.pack("<H", 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
        return bytes((b, g, r)) + (bytes(((i * 37) & 255,)) if map_bits == 32 else b"")
    pixels = [bytes((first + index(x // 2, y, colours - first),)) for y in tga_rows(top_first) for x in range(W)]
    body = tga_rle(pixels) if rle else b"".join(pixels)
    table = b"".join(entry(i) for i in range(first, colours))
    return tga_header(9 if rle else 1, 8, 0x20 if top_first else 0, first, colours - first, map_bits, b"id") + table + body


def tga_mapped_as_truecolour(rle, top_first, first=0):
    """The picture of tga_mapped(rle, top_first, 32, first) as 32-bit pixels."""
    colours = 200
    def entry(i):
        r, g, b = PALETTE[i]
        return bytes((b, g, r, (i * 37) & 255))
    pixels = [entry(first + index(x // 2, y, colours - first)) for y in tga_rows(top_first) for x in range(W)]
    return tga_header(2, 32, (0x20 if top_first else 0) | 8) + b"".join(pixels)


def tga_right_to_left():
    pixels = [bytes((s8(x, y, 2), s8(x, y, 1), s8(x, y, 0))) for y in tga_rows(True) for x in range(W)]
    return tga_header(2, 24, 0x30) + b"".join(pixels)


# TIFF ---------------------------------------------------------------------------------

def tiff(samples, bits, photometric, rows, planar=False, tile=None, extra=None, colormap=None, big_endian=False):
    """A one-strip (or tiled) uncompressed TIFF. rows(plane) gives the bytes of the whole
    picture (planar: of that plane) as rows top first; with tiles, padded tiles are cut."""
    e = ">" if big_endian else "<"
    planes = [rows(p) for p in range(samples)] if planar else [rows(None)]
    row_bytes = [len(p) // H for p in planes]
    chunks = []
    if tile:
        tw, th = tile
        for p, data in enumerate(planes):
            unit = row_bytes[p] // W  # bytes a pixel (bits are multiples of 8 here)
            for ty in range(0, H, th):
                for tx in range(0, W, tw):
                    t = bytearray()
                    for y in range(ty, ty + th):
                        line = data[y * row_bytes[p]:(y + 1) * row_bytes[p]] if y < H else b""
                        part = line[tx * unit:(tx + tw) * unit]
                        t += part + b"\0" * (tw * unit - len(part))
                    chunks.append(bytes(t))
    else:
        chunks = planes
    tags = {256: (4, [W]), 257: (4, [H]), 258: (3, [bits] * samples), 259: (3, [1]), 262: (3, [photometric]),
            277: (3, [samples]), 284: (3, [2 if planar else 1])}
    if extra is not None:
        tags[338] = (3, [extra])
    if colormap:
        tags[320] = (3, colormap)
    offsets_tag, counts_tag = (324, 325) if tile else (273, 279)
    if tile:
        tags[322], tags[323] = (3, [tile[0]]), (3, [tile[1]])
    else:
        tags[278] = (4, [H])
    data = b"".join(chunks)
    at = 8
    offsets = []
    for c in chunks:
        offsets.append(at)
        at += len(c)
    tags[offsets_tag] = (4, offsets)
    tags[counts_tag] = (4, [len(c) for c in chunks])
    ifd_at = at + (at & 1)
    body = b"\0" * (ifd_at - at)
    entries, blobs = b"", b""
    blob_at = ifd_at + 2 + 12 * len(tags) + 4
    for tag in sorted(tags):
        kind, values = tags[tag]
        fmt = e + ("H" if kind == 3 else "I") * len(values)
        packed = struct.pack(fmt, *values)
        if len(packed) <= 4:
            entries += struct.pack(e + "HHI", tag, kind, len(values)) + packed + b"\0" * (4 - len(packed))
        else:
            entries += struct.pack(e + "HHII", tag, kind, len(values), blob_at + len(blobs))
            blobs += packed + b"\0" * (len(packed) & 1)
    head = (b"MM\0*" if big_endian else b"II*\0") + struct.pack(e + "I", ifd_at)
    return head + data + body + struct.pack(e + "H", len(tags)) + entries + b"\0\0\0\0" + blobs


def tiff_rows(channels, bits, big_endian=False, plane=None):
    e = ">" if big_endian else "<"
    cs = range(channels) if plane is None else [plane]

    def sample(x, y, c):
        if c == 3 or (channels == 2 and c == 1):  # alpha
            return alpha8(x, y) << 8 | (y * 53 & 0xFF) if bits == 16 else alpha8(x, y)
        return s16(x, y, c) if bits == 16 else s8(x, y, c)
    fmt = e + ("H" if bits == 16 else "B")
    return b"".join(struct.pack(fmt, sample(x, y, c)) for y in range(H) for x in range(W) for c in cs)


def tiff_colormap(bits):
    n = 1 << bits
    return [PALETTE[i][c] * 257 for c in range(3) for i in range(n)]


def pil_multipage():
    second = pil_rgba(False).transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    return saved(pil_grey(), "TIFF", save_all=True, append_images=[second])


# GIF ----------------------------------------------------------------------------------

def gif_local_palette(data):
    """Moves a single-frame GIF's global colour table into its frame."""
    flags = data[10]
    assert flags & 0x80
    size = 3 << ((flags & 7) + 1)
    table = data[13:13 + size]
    rest = bytearray(data[13 + size:])
    i = 0
    while rest[i] != 0x2C:  # skip extensions to the image descriptor
        assert rest[i] == 0x21
        i += 2
        while rest[i]:
            i += rest[i] + 1
        i += 1
    rest[i + 9] |= 0x80 | (flags & 7)
    head = bytearray(data[:13])
    head[10] = flags & 0x70  # no global table
    return bytes(head) + bytes(rest[:i + 10]) + table + bytes(rest[i + 10:])


def gif_offset_frame():
    """A frame smaller than the screen, away from its corner (the rest stays transparent)."""
    frame = saved(pil_paletted(64).crop((0, 0, 12, 8)), "GIF", interlace=False)
    out = bytearray(frame)
    out[6:10] = struct.pack("<HH", W, H)
    i = out.index(b"\x2C", 13 + (3 << ((out[10] & 7) + 1)))
    out[i + 1:i + 5] = struct.pack("<HH", 5, 3)
    return bytes(out)


# PSD ----------------------------------------------------------------------------------

def packbits(row):
    out, i = bytearray(), 0
    while i < len(row):
        run = 1
        while i + run < len(row) and row[i + run] == row[i] and run < 128:
            run += 1
        if run >= 2:
            out += bytes((257 - run,)) + row[i:i + 1]
            i += run
        else:
            j = i + 1
            while j < len(row) and j - i < 128 and (j + 1 >= len(row) or row[j + 1] != row[j]):
                j += 1
            out += bytes((j - i - 1,)) + row[i:j]
            i = j
    return bytes(out)


def psd(mode, depth, channels, rle=False, colour_data=b""):
    """The merged picture of `channels` planes; 16-bit samples big-endian."""
    def sample(x, y, c):
        if mode == 2:
            return index(x, y, 256)
        alpha_channel = {1: 1, 3: 3, 4: 4, 9: 3}[mode]
        if c == alpha_channel:
            return alpha8(x, y) << 8 | (x * 71 & 0xFF) if depth == 16 else alpha8(x, y)
        if c > alpha_channel:
            return (x * 5) & 0xFF if depth == 8 else x * 999
        return s16(x // 2, y, c) if depth == 16 else s8(x // 2, y, c)
    fmt = ">H" if depth == 16 else "B"
    planes = [[b"".join(struct.pack(fmt, sample(x, y, c)) for x in range(W)) for y in range(H)] for c in range(channels)]
    head = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, H, W, depth, mode)
    head += struct.pack(">I", len(colour_data)) + colour_data + struct.pack(">I", 0) + struct.pack(">I", 0)
    if not rle:
        return head + struct.pack(">H", 0) + b"".join(r for p in planes for r in p)
    packed = [packbits(r) for p in planes for r in p]
    return head + struct.pack(">H", 1) + b"".join(struct.pack(">H", len(r)) for r in packed) + b"".join(packed)


def psd_palette():
    return bytes(PALETTE[i][c] for c in range(3) for i in range(256))


# JPEG ---------------------------------------------------------------------------------

def pil_cmyk():
    im = Image.new("CMYK", (W, H))
    im.putdata([(s8(x // 4, y // 4, 0), s8(x // 4, y // 4, 1), s8(x // 4, y // 4, 2), (x * 9) & 255)
                for y in range(H) for x in range(W)])
    return im


# The corpus: name -> (extension, file bytes, twin bytes or None) --------------------------

def variants():
    twin8_psd = lambda mode, channels, rle=False: psd(mode, 8, channels, rle)
    v = {
        # PNG: every bit depth and colour type, colour keys, palettes with alpha, interlacing.
        "png-grey1": ("png", lambda: png_grey(1)),
        "png-grey2": ("png", lambda: png_grey(2)),
        "png-grey4": ("png", lambda: png_grey(4)),
        "png-grey8": ("png", lambda: png_grey(8)),
        "png-grey16": ("png", lambda: png_grey(16)),
        "png-grey8-key": ("png", lambda: png_grey(8, key=True)),
        "png-grey16-key": ("png", png_grey16_key),
        "png-rgb8": ("png", lambda: png_rgb(8)),
        "png-rgb16": ("png", lambda: png_rgb(16)),
        "png-rgb8-key": ("png", lambda: png_rgb(8, key=True)),
        # PIL compares a 16-bit RGB key with 8-bit samples (so never matches): the twin
        # gives the keyed pixel alpha 0 itself.
        "png-rgb16-key": ("png", lambda: png_rgb(16, key=True), lambda: png_rgb16_key_as_alpha()),
        "png-palette1": ("png", lambda: png_palette(1)),
        "png-palette2": ("png", lambda: png_palette(2)),
        "png-palette4": ("png", lambda: png_palette(4)),
        "png-palette8": ("png", lambda: png_palette(8)),
        "png-palette8-alpha": ("png", lambda: png_palette(8, [(i * 41) & 255 for i in range(256)])),
        "png-palette4-short-alpha": ("png", lambda: png_palette(4, [0, 128, 77])),
        "png-grey-alpha8": ("png", lambda: png_alpha(4, 8)),
        "png-grey-alpha16": ("png", lambda: png_alpha(4, 16)),
        "png-rgba8": ("png", lambda: png_alpha(6, 8)),
        "png-rgba16": ("png", lambda: png_alpha(6, 16)),
        "png-rgba8-interlaced-gamma": ("png", lambda: png_alpha(6, 8, interlace=True, gamma=45455)),
        "png-grey-alpha8-gamma": ("png", lambda: png_alpha(4, 8, gamma=45454)),
        "png-rgb16-interlaced": ("png", lambda: png_rgb(16, interlace=True)),
        "png-grey2-interlaced": ("png", lambda: png_grey(2, interlace=True)),
        "png-palette4-interlaced": ("png", lambda: png_palette(4, interlace=True)),
        "png-by-pil-palette-alpha": ("png", lambda: saved(pil_paletted(256, 3), "PNG")),
        # JPEG: grey, colour, and the inverted CMYK that photo software writes.
        "jpeg-grey": ("jpg", lambda: saved(pil_grey(), "JPEG", quality=90)),
        "jpeg-rgb": ("jpg", lambda: saved(pil_rgba(False), "JPEG", quality=90)),
        "jpeg-rgb-progressive": ("jpg", lambda: saved(pil_rgba(False), "JPEG", quality=90, progressive=True)),
        "jpeg-cmyk-inverted": ("jpg", lambda: saved(pil_cmyk(), "JPEG", quality=95)),
        # TIFF
        "tiff-rgb8-lzw": ("tif", lambda: saved(pil_rgba(False), "TIFF", compression="tiff_lzw")),
        "tiff-rgba8-deflate": ("tif", lambda: saved(pil_rgba(), "TIFF", compression="tiff_adobe_deflate")),
        "tiff-grey8-packbits": ("tif", lambda: saved(pil_grey(), "TIFF", compression="packbits")),
        "tiff-grey-alpha8": ("tif", lambda: saved(pil_rgba().convert("LA"), "TIFF")),
        "tiff-grey-alpha8-raw": ("tif", lambda: tiff(2, 8, 1, lambda p: tiff_rows(2, 8), extra=2)),
        "tiff-bilevel": ("tif", lambda: saved(pil_grey().point(lambda v: 255 * (v > 100)).convert("1"), "TIFF")),
        "tiff-palette8": ("tif", lambda: saved(pil_paletted(256), "TIFF")),
        "tiff-palette4": ("tif", lambda: tiff(1, 4, 3, lambda p: b"".join(
            bytes((index(x, y, 16) << 4 | (index(x + 1, y, 16) if x + 1 < W else 0),)) for y in range(H)
            for x in range(0, W, 2)), colormap=tiff_colormap(4))),
        "tiff-grey16": ("tif", lambda: tiff(1, 16, 1, lambda p: tiff_rows(1, 16))),
        "tiff-grey16-big-endian": ("tif", lambda: tiff(1, 16, 1, lambda p: tiff_rows(1, 16, True), big_endian=True)),
        "tiff-rgb16": ("tif", lambda: tiff(3, 16, 2, lambda p: tiff_rows(3, 16))),
        "tiff-rgba16": ("tif", lambda: tiff(4, 16, 2, lambda p: tiff_rows(4, 16), extra=2)),
        "tiff-rgb8-planar": ("tif", lambda: tiff(3, 8, 2, lambda p: tiff_rows(3, 8, plane=p), planar=True)),
        "tiff-rgb8-tiled": ("tif", lambda: tiff(3, 8, 2, lambda p: tiff_rows(3, 8), tile=(16, 16))),
        "tiff-rgba8-tiled": ("tif", lambda: tiff(4, 8, 2, lambda p: tiff_rows(4, 8), tile=(16, 16), extra=2)),
        "tiff-rgb8-big-endian": ("tif", lambda: tiff(3, 8, 2, lambda p: tiff_rows(3, 8), big_endian=True)),
        "tiff-multipage-grey": ("tif", pil_multipage),
        # BMP
        "bmp-1bit": ("bmp", lambda: bmp_palette(1, 2)),
        "bmp-4bit": ("bmp", lambda: bmp_palette(4, 16)),
        "bmp-8bit-short-palette": ("bmp", lambda: bmp_palette(8, 200)),
        "bmp-rle8": ("bmp", lambda: bmp_rle(8)),
        "bmp-rle4": ("bmp", lambda: bmp_rle(4)),
        "bmp-os2-8bit": ("bmp", lambda: bmp_os2(8)),
        "bmp-os2-24bit": ("bmp", lambda: bmp_os2(24)),
        "bmp-rgb555": ("bmp", bmp_rgb16),
        "bmp-bitfields565": ("bmp", lambda: bmp_bitfields16((0xF800, 0x7E0, 0x1F))),
        "bmp-bitfields555": ("bmp", lambda: bmp_bitfields16((0x7C00, 0x3E0, 0x1F))),
        "bmp-v5-bgra": ("bmp", bmp_v5_bgra),
        "bmp-32bit-no-alpha": ("bmp", lambda: bmp_rgb32(False)),
        "bmp-top-down-4bit": ("bmp", lambda: bmp_top_down(4)),
        "bmp-top-down-24bit": ("bmp", lambda: bmp_top_down(24)),
        "bmp-by-pil-8bit": ("bmp", lambda: saved(pil_paletted(256), "BMP")),
        # GIF
        "gif-interlaced": ("gif", lambda: saved(pil_paletted(256), "GIF", interlace=True)),
        "gif-transparent": ("gif", lambda: saved(pil_paletted(64, 5), "GIF")),
        "gif-local-palette": ("gif", lambda: gif_local_palette(saved(pil_paletted(32), "GIF", interlace=False))),
        "gif-offset-frame": ("gif", gif_offset_frame),
        "gif-animated": ("gif", lambda: saved(pil_paletted(16), "GIF", save_all=True,
                                              append_images=[pil_paletted(128)], duration=100)),
        # TGA: every type, both origins, run-length packets across rows.
        "tga-mapped-raw-bottom": ("tga", lambda: saved(pil_paletted(256), "TGA")),
        "tga-mapped-raw-top": ("tga", lambda: saved(pil_paletted(256), "TGA", orientation=1)),
        "tga-mapped-rle-bottom": ("tga", lambda: saved(pil_paletted(256), "TGA", rle=True)),
        "tga-mapped-rle-top": ("tga", lambda: saved(pil_paletted(256), "TGA", rle=True, orientation=1)),
        "tga-mapped-first-entry": ("tga", lambda: tga_mapped(True, False, 24, first=20)),
        "tga-mapped-16bit-map": ("tga", lambda: tga_mapped(False, True, 16)),
        # PIL reads no 32-bit colour map: the twin holds the looked-up pixels.
        "tga-mapped-32bit-map": ("tga", lambda: tga_mapped(True, True, 32), lambda: tga_mapped_as_truecolour(True, True)),
        "tga-rgb24-raw": ("tga", lambda: saved(pil_rgba(False), "TGA")),
        "tga-rgb24-rle-top": ("tga", lambda: saved(pil_rgba(False), "TGA", rle=True, orientation=1)),
        "tga-rgba32-rle": ("tga", lambda: saved(pil_rgba(), "TGA", rle=True)),
        "tga-rgb16-raw": ("tga", lambda: tga_16(False, False)),
        "tga-rgb16-rle-top": ("tga", lambda: tga_16(True, True)),
        "tga-grey-raw": ("tga", lambda: saved(pil_grey(), "TGA")),
        "tga-grey-rle-top": ("tga", lambda: saved(pil_grey(), "TGA", rle=True, orientation=1)),
        "tga-grey-alpha": ("tga", lambda: saved(pil_rgba().convert("LA"), "TGA")),
        "tga-right-to-left": ("tga", tga_right_to_left),
        # PSD
        "psd-rgb8-raw": ("psd", lambda: psd(3, 8, 3)),
        "psd-rgb8-rle": ("psd", lambda: psd(3, 8, 3, rle=True)),
        "psd-rgba8-rle": ("psd", lambda: psd(3, 8, 4, rle=True)),
        "psd-rgb8-extra-channels": ("psd", lambda: psd(3, 8, 5)),
        "psd-grey8": ("psd", lambda: psd(1, 8, 1, rle=True)),
        "psd-indexed": ("psd", lambda: psd(2, 8, 1, colour_data=psd_palette())),
        # PIL reads no 16-bit PSD: the twins hold the same pictures' high bytes.
        "psd-rgb16": ("psd", lambda: psd(3, 16, 3), lambda: twin8_psd(3, 3)),
        "psd-rgba16-rle": ("psd", lambda: psd(3, 16, 4, rle=True), lambda: twin8_psd(3, 4)),
        "psd-grey16": ("psd", lambda: psd(1, 16, 1), lambda: twin8_psd(1, 1)),
        # PIL drops a grey document's second channel; we take it as alpha, as PIL does an
        # RGB document's fourth: the twin is that RGBA document.
        "psd-grey-alpha8": ("psd", lambda: psd(1, 8, 2, rle=True), lambda: grey_alpha_as_rgba_psd()),
        # Refused: no sensible RGB reading without a colour profile.
        "psd-cmyk8": ("psd", lambda: psd(4, 8, 4)),
        "psd-lab8": ("psd", lambda: psd(9, 8, 3)),
    }
    return v


def grey_alpha_as_rgba_psd():
    im = Image.new("RGBA", (W, H))
    im.putdata([(s8(x // 2, y, 0),) * 3 + (alpha8(x, y),) for y in range(H) for x in range(W)])
    planes = b"".join(bytes(im.getchannel(c).tobytes()) for c in "RGBA")
    head = b"8BPS" + struct.pack(">H6xHIIHH", 1, 4, H, W, 8, 3) + struct.pack(">III", 0, 0, 0)
    return head + struct.pack(">H", 0) + planes


def reference(data):
    im = Image.open(io.BytesIO(data))
    im.load()
    if im.mode in ("I", "I;16", "I;16B", "I;16L"):
        # 16-bit grey: the high byte, the engine's rule.
        key = im.info.get("transparency")
        out = bytearray()
        for v in im.getdata():
            g = (v >> 8) & 0xFF
            out += bytes((g, g, g, 0 if key is not None and v == key else 255))
        return im.size, bytes(out)
    return im.size, im.convert("RGBA").tobytes()


def main():
    out_dir, names = sys.argv[1], sys.argv[2:]
    table = variants()
    for name in names:
        if name not in table:
            sys.exit("unknown variant " + name)
        entry = table[name]
        data = entry[1]()
        with open("%s/%s.%s" % (out_dir, name, entry[0]), "wb") as f:
            f.write(data)
        try:
            size, rgba = reference(entry[2]() if len(entry) > 2 else data)
        except Exception:  # PIL cannot read it: no reference
            continue
        with open("%s/%s.rgba" % (out_dir, name), "wb") as f:
            f.write(struct.pack("<II", *size) + rgba)


if __name__ == "__main__":
    main()
