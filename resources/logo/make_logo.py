#!/usr/bin/python3
"""Draws the About box's logo: a 500 x 500 PNG with transparency.

A rounded dark square holding a three-by-three grid of coloured tiles, the
middle one lifted as if just summoned, on a transparent ground. Drawn at four
times the size and scaled down, so the edges are smooth.

Run with Debian's Python, which has python3-pil:
    /usr/bin/python3 resources/logo/make_logo.py
"""

import pathlib

from PIL import Image, ImageDraw

HERE = pathlib.Path(__file__).resolve().parent
SIDE = 500
SCALE = 4

TILES = [
    (0xE8, 0x5D, 0x4A), (0xF2, 0xA5, 0x3A), (0xF5, 0xD0, 0x4C),
    (0x5C, 0xB8, 0x5C), (0xFF, 0xFF, 0xFF), (0x3E, 0xA6, 0xD8),
    (0x6C, 0x6F, 0xD8), (0xB0, 0x5C, 0xD0), (0xD8, 0x5C, 0x9A),
]


def main():
    big = SIDE * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    margin = 20 * SCALE
    draw.rounded_rectangle((margin, margin, big - margin, big - margin), radius=90 * SCALE,
                           fill=(0x2A, 0x2E, 0x3A, 255))
    inner = 70 * SCALE
    gap = 18 * SCALE
    cell = (big - 2 * inner - 2 * gap) // 3
    for i, colour in enumerate(TILES):
        row, col = divmod(i, 3)
        x = inner + col * (cell + gap)
        y = inner + row * (cell + gap)
        lift = 10 * SCALE if i == 4 else 0
        if lift:
            draw.rounded_rectangle((x - lift + 6 * SCALE, y - lift + 10 * SCALE,
                                    x + cell + lift + 6 * SCALE, y + cell + lift + 10 * SCALE),
                                   radius=26 * SCALE, fill=(0, 0, 0, 110))
        draw.rounded_rectangle((x - lift, y - lift, x + cell + lift, y + cell + lift),
                               radius=22 * SCALE, fill=colour + (255,))
    image = image.resize((SIDE, SIDE), Image.LANCZOS)
    image.save(HERE / "logo.png", optimize=True)


if __name__ == "__main__":
    main()
