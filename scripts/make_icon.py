#!/usr/bin/env python3
"""Makes every icon of the program from the icon's one text source.

Usage: make_icon.py SOURCE [--ico FILE.ico] [--hicolor FOLDER]

--ico writes a Windows .ico with the source's 16-colour pictures. --hicolor writes PNGs in
the layout of the hicolor icon theme, FOLDER/<N>x<N>/apps/halvick-maze.png for N in 16, 32,
48, 64, 128 and 256: each is the largest source picture whose size divides N, with every
pixel repeated (nearest neighbour), so that the pixel art stays crisp.

The source has a "palette" block (one "<char> <RRGGBB> [comment]" line per colour, at most 16)
and one "size N" block per picture: N lines of N characters, one character per pixel. Lines
starting with '#' and blank lines end a block or are skipped. Only the standard library.
"""
import argparse
import os
import struct
import sys
import zlib

THEME_SIZES = (16, 32, 48, 64, 128, 256)
ICON_NAME = "halvick-maze"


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


def ico_file(palette, pictures):
    images = [(len(rows), picture_data(rows, palette)) for rows in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def png_file(rows, palette, size):
    """An opaque RGB PNG of size x size, each source pixel repeated size / len(rows) times."""
    factor = size // len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = bytearray()
    for row in rows:
        line = b"".join(palette[char].to_bytes(3, "big") * factor for char in row)
        raw += (b"\0" + line) * factor  # filter type 0 on every line
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def write(path, data):
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(path, "wb") as target:
        target.write(data)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("source")
    parser.add_argument("--ico")
    parser.add_argument("--hicolor")
    args = parser.parse_args()
    with open(args.source, encoding="ascii") as source:
        palette, pictures = parse(source.read())
    if args.ico:
        write(args.ico, ico_file(palette, pictures))
    if args.hicolor:
        for size in THEME_SIZES:
            fitting = [rows for rows in pictures if size % len(rows) == 0]
            if not fitting:
                raise SystemExit(f"no picture of the source scales to {size} pixels")
            rows = max(fitting, key=len)
            write(os.path.join(args.hicolor, f"{size}x{size}", "apps", ICON_NAME + ".png"),
                  png_file(rows, palette, size))


if __name__ == "__main__":
    main()
