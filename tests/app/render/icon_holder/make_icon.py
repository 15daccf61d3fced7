#!/usr/bin/python3
"""Writes an icon file of one opaque colour per size, with a clear pixel at
the top left, for a test program to carry as its icon resource:

    make_icon.py OUT.ico SIDE:BBGGRR ...
"""
import struct
import sys


def bitmap(side, colour):
    blue, green, red = colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(side):
        row = bytearray(bytes((blue, green, red, 255)) * side)
        if y == 0:
            row[0:4] = bytes(4)
        rows.append(bytes(row))
    mask = bytes(side * ((side + 31) // 32) * 4)
    return header + b"".join(reversed(rows)) + mask


def main():
    out, *specs = sys.argv[1:]
    images = []
    for spec in specs:
        side, colour = spec.split(":")
        images.append((int(side), bitmap(int(side), int(colour, 16))))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for side, data in images:
        directory += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(directory + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
