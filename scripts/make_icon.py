#!/usr/bin/env python3
"""Turns the icon's text source into a Windows .ico with 16-colour pictures.

Usage: make_icon.py SOURCE OUTPUT

The source has a "palette" block (one "<char> <RRGGBB> [comment]" line per colour, at most 16)
and one "size N" block per picture: N lines of N characters, one character per pixel. Lines
starting with '#' and blank lines end a block or are skipped. Only the standard library.
"""
import struct
import sys


def parse(text):
    palette, pictures, block, rows = {}, [], None, []

    def close():
        if block and block != "palette":
            size = int(block.split()[1])
            if len(rows) != size or any(len(r) != size for r in rows):
                raise SystemExit(f"picture '{block}' is not {size} x {size}")
            pictures.append(rows[:])
        rows.clear()

    for raw in text.splitlines():
        line = raw.rstrip()
        if not line or line.startswith("#"):
            close()
            block = None
            continue
        if line == "palette" or line.startswith("size "):
            close()
            block = line
            continue
        if block == "palette":
            char, rgb = line.split()[:2]
            palette[char] = int(rgb, 16)
        elif block:
            rows.append(line)
    close()
    if len(palette) > 16:
        raise SystemExit("more than 16 colours")
    return palette, pictures


def picture_data(rows, palette):
    size = len(rows)
    chars = list(palette)
    index = {c: i for i, c in enumerate(chars)}
    colours = b"".join(
        struct.pack("<BBBB", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, 0)
        for v in (palette[c] for c in chars)
    ) + b"\0\0\0\0" * (16 - len(chars))
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor, mask = b"", b""
    for row in reversed(rows):  # bottom-up
        line = bytearray(xor_stride)
        for x, char in enumerate(row):
            if char not in index:
                raise SystemExit(f"colour '{char}' is not in the palette")
            line[x // 2] |= index[char] << (0 if x % 2 else 4)
        xor += bytes(line)
        mask += bytes(and_stride)  # every pixel opaque
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    return header + colours + xor + mask


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="ascii") as source:
        palette, pictures = parse(source.read())
    images = [(len(rows), picture_data(rows, palette)) for rows in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[2], "wb") as target:
        target.write(out)


if __name__ == "__main__":
    main()
