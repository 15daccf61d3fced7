#!/usr/bin/python3
"""Draws the nine background pictures built into Vorlapan.

Six seamless 512 x 512 textures (placed tiled) and three wide scenes (placed
to fill), written as baseline JPEG files with a JFIF header next to this
script. Everything is computed from fixed formulas and a fixed integer hash,
so a run gives the same pixels every time.

Run with Debian's Python, which has python3-pil and python3-numpy:
    /usr/bin/python3 resources/pictures/make_pictures.py
"""

import math
import pathlib

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

HERE = pathlib.Path(__file__).resolve().parent
TEXTURE = 512


def hash_noise(xs, ys, seed):
    """A value in [0, 1) for each integer lattice point."""
    h = (xs.astype(np.uint32) * np.uint32(374761393)
         + ys.astype(np.uint32) * np.uint32(668265263)
         + np.uint32(seed * 2246822519 % 2 ** 32))
    h = (h ^ (h >> np.uint32(13))) * np.uint32(1274126177)
    h = h ^ (h >> np.uint32(16))
    return (h & np.uint32(0xFFFFFF)).astype(np.float64) / float(0x1000000)


def value_noise(size, cells_x, cells_y, seed):
    """Smooth noise over a lattice that wraps around, so the result tiles."""
    width, height = size
    x = np.arange(width) * cells_x / width
    y = np.arange(height) * cells_y / height
    gx, gy = np.meshgrid(x, y)
    x0 = np.floor(gx).astype(np.int64)
    y0 = np.floor(gy).astype(np.int64)
    fx = gx - x0
    fy = gy - y0
    sx = fx * fx * (3 - 2 * fx)
    sy = fy * fy * (3 - 2 * fy)

    def corner(dx, dy):
        return hash_noise((x0 + dx) % cells_x, (y0 + dy) % cells_y, seed)

    top = corner(0, 0) * (1 - sx) + corner(1, 0) * sx
    bottom = corner(0, 1) * (1 - sx) + corner(1, 1) * sx
    return top * (1 - sy) + bottom * sy


def fractal(size, base_cells, octaves, seed, aspect=(1, 1)):
    total = np.zeros((size[1], size[0]))
    weight = 1.0
    norm = 0.0
    for octave in range(octaves):
        cells = base_cells * 2 ** octave
        total += weight * value_noise(size, cells * aspect[0], cells * aspect[1], seed + octave)
        norm += weight
        weight *= 0.5
    return total / norm


def colourise(t, dark, light):
    t = np.clip(t, 0, 1)[..., None]
    dark = np.array(dark, dtype=np.float64)
    light = np.array(light, dtype=np.float64)
    return dark + (light - dark) * t


def to_image(rgb):
    return Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB")


def cork():
    size = (TEXTURE, TEXTURE)
    grain = fractal(size, 8, 4, 11)
    flecks = value_noise(size, 64, 64, 17)
    t = 0.25 + 0.6 * grain - 0.35 * (flecks > 0.82)
    return to_image(colourise(t, (92, 56, 28), (205, 150, 92)))


def tatami():
    size = (TEXTURE, TEXTURE)
    y = np.arange(TEXTURE)[:, None] * np.ones((1, TEXTURE))
    x = np.ones((TEXTURE, 1)) * np.arange(TEXTURE)[None, :]
    weave = 0.5 + 0.5 * np.sin(y * 2 * math.pi * 64 / TEXTURE)
    warp = 0.5 + 0.5 * np.sin(x * 2 * math.pi * 8 / TEXTURE)
    streaks = fractal(size, 4, 3, 23, aspect=(1, 8))
    t = 0.35 + 0.25 * weave + 0.1 * warp + 0.3 * streaks
    return to_image(colourise(t, (120, 128, 70), (214, 212, 150)))


def aluminium():
    size = (TEXTURE, TEXTURE)
    brushed = fractal(size, 2, 4, 31, aspect=(1, 32))
    sheen = 0.5 + 0.5 * np.cos(np.arange(TEXTURE) * 2 * math.pi / TEXTURE)[None, :]
    t = 0.45 + 0.35 * brushed + 0.2 * sheen
    return to_image(colourise(t, (120, 124, 130), (226, 229, 233)))


def sand():
    size = (TEXTURE, TEXTURE)
    x = np.arange(TEXTURE)[None, :]
    y = np.arange(TEXTURE)[:, None]
    ripples = 0.5 + 0.5 * np.sin(2 * math.pi * (3 * x + 7 * y) / TEXTURE
                                 + 2.0 * value_noise(size, 4, 4, 41))
    grains = value_noise(size, 128, 128, 43)
    t = 0.35 + 0.3 * ripples + 0.35 * grains
    return to_image(colourise(t, (170, 140, 96), (238, 220, 180)))


def grass():
    size = (TEXTURE, TEXTURE)
    blades = fractal(size, 4, 4, 53, aspect=(16, 2))
    clumps = fractal(size, 4, 2, 59)
    t = 0.2 + 0.55 * blades + 0.25 * clumps
    return to_image(colourise(t, (30, 82, 24), (128, 190, 72)))


def draw_dog(draw, cx, cy, r, body, ear, eye):
    draw.ellipse((cx - 1.25 * r, cy - 0.9 * r, cx - 0.45 * r, cy + 0.5 * r), fill=ear)
    draw.ellipse((cx + 0.45 * r, cy - 0.9 * r, cx + 1.25 * r, cy + 0.5 * r), fill=ear)
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=body)
    draw.ellipse((cx - 0.5 * r, cy + 0.05 * r, cx + 0.5 * r, cy + 0.75 * r), fill=(250, 240, 225))
    for side in (-1, 1):
        ex = cx + side * 0.4 * r
        draw.ellipse((ex - 0.12 * r, cy - 0.3 * r, ex + 0.12 * r, cy - 0.06 * r), fill=eye)
    draw.ellipse((cx - 0.16 * r, cy + 0.12 * r, cx + 0.16 * r, cy + 0.34 * r), fill=eye)


def dogs():
    image = Image.new("RGB", (TEXTURE, TEXTURE), (246, 236, 214))
    draw = ImageDraw.Draw(image)
    step = TEXTURE // 4
    coats = [((214, 160, 96), (150, 98, 52)), ((236, 232, 226), (120, 110, 100)),
             ((90, 70, 58), (50, 38, 30)), ((230, 196, 140), (190, 140, 80))]
    for row in range(4):
        for col in range(4):
            # Every other row is shifted by half a step; the shift wraps.
            cx = (col * step + (step // 2 if row % 2 else 0) + step // 2) % TEXTURE
            cy = row * step + step // 2
            body, ear = coats[(row + 2 * col) % 4]
            for dx in (-TEXTURE, 0, TEXTURE):
                draw_dog(draw, cx + dx, cy, 34, body, ear, (40, 30, 26))
    return image


def sky(size, top, bottom):
    width, height = size
    t = np.linspace(0, 1, height)[:, None] * np.ones((1, width))
    return colourise(t, top, bottom)


def sunflowers():
    size = (1920, 1047)
    horizon = 430
    rgb = sky(size, (70, 130, 210), (190, 220, 245))
    field = colourise(fractal((1920, 1047 - horizon), 6, 3, 61), (46, 96, 30), (96, 150, 48))
    rgb[horizon:] = field
    image = to_image(rgb)
    draw = ImageDraw.Draw(image)
    rows = 10
    for row in range(rows):
        depth = (row + 1) / rows
        y = horizon + int((1047 - horizon) * depth ** 1.6)
        r = 6 + int(60 * depth ** 1.8)
        spacing = max(2 * r + 8, 24)
        offset = (row * 37) % spacing
        for x in range(-offset, 1920 + spacing, spacing):
            draw.ellipse((x - r, y - r, x + r, y + r), fill=(250, 196, 20))
            c = max(2, r // 2)
            draw.ellipse((x - c, y - c, x + c, y + c), fill=(110, 64, 20))
    return image.filter(ImageFilter.GaussianBlur(1.2))


def icy_sea():
    size = (1920, 1047)
    horizon = 360
    rgb = sky(size, (150, 190, 225), (225, 236, 244))
    swell = fractal((1920, 1047 - horizon), 8, 3, 71, aspect=(4, 1))
    rgb[horizon:] = colourise(swell, (16, 52, 88), (44, 100, 140))
    image = to_image(rgb)
    draw = ImageDraw.Draw(image)
    floes = 40
    for i in range(floes):
        depth = ((i * 7919) % floes + 1) / floes
        y = horizon + int((1047 - horizon) * depth ** 1.4)
        w = 30 + int(260 * depth)
        h = max(6, w // 5)
        x = (i * 2654435761) % 1920
        draw.ellipse((x - w, y - h, x + w, y + h), fill=(236, 244, 250))
        draw.ellipse((x - w, y, x + w, y + h), fill=(190, 214, 232))
    return image.filter(ImageFilter.GaussianBlur(1.2))


def cat():
    size = (1920, 1072)
    image = to_image(sky(size, (250, 214, 170), (200, 120, 90)))
    draw = ImageDraw.Draw(image)
    draw.rectangle((0, 860, 1920, 1072), fill=(120, 70, 52))
    fur = (52, 44, 44)
    draw.ellipse((700, 540, 1260, 960), fill=fur)                       # body
    draw.ellipse((800, 300, 1140, 620), fill=fur)                       # head
    draw.polygon([(820, 400), (840, 200), (940, 330)], fill=fur)        # ears
    draw.polygon([(1120, 400), (1100, 200), (1000, 330)], fill=fur)
    draw.ellipse((1180, 820, 1420, 900), fill=fur)                      # tail
    draw.ellipse((1360, 760, 1440, 860), fill=fur)
    for ex in (900, 1040):                                              # eyes
        draw.ellipse((ex - 28, 420, ex + 28, 470), fill=(220, 200, 60))
        draw.ellipse((ex - 7, 422, ex + 7, 468), fill=(20, 20, 20))
    draw.polygon([(955, 505), (985, 505), (970, 522)], fill=(230, 150, 150))
    return image.filter(ImageFilter.GaussianBlur(1.0))


PICTURES = [
    ("cork.jpg", cork),
    ("tatami.jpg", tatami),
    ("aluminium.jpg", aluminium),
    ("sand.jpg", sand),
    ("grass.jpg", grass),
    ("dogs.jpg", dogs),
    ("sunflowers.jpg", sunflowers),
    ("icy_sea.jpg", icy_sea),
    ("cat.jpg", cat),
]


def main():
    for name, draw in PICTURES:
        path = HERE / name
        draw().save(path, "JPEG", quality=80, optimize=True, progressive=False)
        print(f"{name}: {path.stat().st_size} bytes")


if __name__ == "__main__":
    main()
