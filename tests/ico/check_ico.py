#!/usr/bin/python3
"""Opens the icon files that write_samples makes with two readers we did not
write: ImageMagick's identify must list every image at its size in file
order, without a warning, and Pillow must give back each size's pixels
exactly as they were given.

    check_ico.py WRITER [ARG...]

The writer is run with its arguments and the folder to write the samples in.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image


def rgba_from_bgra(data):
    out = bytearray(data)
    out[0::4], out[2::4] = data[2::4], data[0::4]
    return bytes(out)


def identify_sizes(path):
    run = subprocess.run(["identify", "-format", "%w %h\n", str(path)],
                         capture_output=True, text=True)
    if run.returncode != 0 or run.stderr.strip():
        raise AssertionError(f"identify {path.name}: {run.returncode} {run.stderr.strip()}")
    return [tuple(int(v) for v in line.split()) for line in run.stdout.splitlines()]


def check_sample(folder, name, sides):
    path = folder / f"{name}.ico"
    problems = []
    found = identify_sizes(path)
    if found != [(s, s) for s in sides]:
        problems.append(f"identify lists {found}, written {sides}")
    with Image.open(path) as icon:
        if icon.format != "ICO":
            problems.append(f"Pillow reads it as {icon.format}")
        if sorted(icon.ico.sizes()) != sorted((s, s) for s in sides):
            problems.append(f"Pillow lists {sorted(icon.ico.sizes())}")
        for side in sides:
            frame = icon.ico.getimage((side, side)).convert("RGBA")
            expected = rgba_from_bgra((folder / f"{name}.{side}.bgra").read_bytes())
            if frame.size != (side, side):
                problems.append(f"{side}: Pillow gives {frame.size}")
            elif frame.tobytes() != expected:
                got = frame.tobytes()
                first = next(i for i in range(len(got)) if got[i] != expected[i])
                pixel = first // 4
                problems.append(f"{side}: pixel ({pixel % side}, {pixel // side}) is "
                                f"{tuple(got[first - first % 4:][:4])}, written "
                                f"{tuple(expected[first - first % 4:][:4])}")
    return [f"{name}: {p}" for p in problems]


def main():
    writer = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="ico-samples-") as tmp:
        folder = Path(tmp)
        subprocess.run([*writer, str(folder)], check=True)
        samples = [line.split() for line in (folder / "samples.txt").read_text().splitlines()]
        if not samples:
            print("no samples written")
            return 1
        problems = []
        for name, *sides in samples:
            problems += check_sample(folder, name, [int(s) for s in sides])
            print(f"{name}: {' '.join(sides)}")
        for problem in problems:
            print(problem)
        return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
