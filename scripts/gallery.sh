#!/usr/bin/env bash
# Renders every effect that runs on the sample picture, and every sample script file of
# data/scripts, into build/gallery/ (one PNG each, named after it) and lays them out as
# build/gallery/contact_sheet.png, each labelled with its name, and every resize method
# enlarging one crop side by side in build/gallery/resize_methods.png. Extra arguments pick
# effects by name (and leave the scripts and resize methods out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target calvcore_gallery
out=build/gallery
rm -rf "$out" && mkdir -p "$out"
build/calvcore_gallery "$out" "$@" >"$out/effects.txt"
/usr/bin/python3 - "$out" <<'PY'
import sys
from PIL import Image, ImageDraw
out = sys.argv[1]
names = ["original"] + [l.rstrip("\n") for l in open(f"{out}/effects.txt") if l.strip()]


def contact_sheet(names, path, cell_w, cell_h, cols, label=16, gap=0, title=lambda name: name):
    rows = (len(names) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * (cell_w + gap), rows * (cell_h + label)), "white")
    draw = ImageDraw.Draw(sheet)
    # A checkerboard under each picture shows its transparency.
    checker = Image.new("RGB", (cell_w, cell_h), (204, 204, 204))
    cd = ImageDraw.Draw(checker)
    for y in range(0, cell_h, 12):
        for x in range(0, cell_w, 12):
            if (x // 12 + y // 12) % 2:
                cd.rectangle([x, y, x + 11, y + 11], fill=(255, 255, 255))
    for i, name in enumerate(names):
        picture = Image.open(f"{out}/{name.replace(' ', '_').replace('/', '_')}.png").convert("RGBA")
        picture.thumbnail((cell_w, cell_h))
        x, y = (i % cols) * (cell_w + gap), (i // cols) * (cell_h + label)
        cell = checker.copy()
        cell.paste(picture, (0, 0), picture)
        sheet.paste(cell, (x, y))
        draw.text((x + 3, y + cell_h + 2), title(name), fill="black")
    sheet.save(path)


contact_sheet(names, f"{out}/contact_sheet.png", 240, 180, 8)
print(f"gallery: {len(names) - 1} effects in {out}/contact_sheet.png")
# The resize methods side by side, each enlarging the same crop four times.
resized = [n for n in names if n.startswith("resize ")]
if resized:
    contact_sheet(resized, f"{out}/resize_methods.png", 128, 128, 6, gap=16, title=lambda name: name[len("resize "):])
    print(f"gallery: {len(resized)} resize methods in {out}/resize_methods.png")
PY
