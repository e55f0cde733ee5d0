#!/usr/bin/env python3
"""Draws the game's three small sprites and writes them as 8-bit RGB PNGs.

    python3 tools/assetgen/make_images.py [output-dir]

The output directory defaults to the repository's assets/ folder. The images
are drawn pixel by pixel from the rules below, so a run always yields the same
bytes. Black is the game's transparent mask colour, so every shape is drawn on
black and uses only black, mid grey, light grey and white: the game tints the
sprites by multiplying with the drawing colour, and plain grey levels keep the
tint clean.

Only the Python standard library is used (zlib and struct write the PNGs).
"""

import os
import struct
import sys
import zlib

BLACK = (0, 0, 0)
MID = (128, 128, 128)
LIGHT = (192, 192, 192)
WHITE = (255, 255, 255)


def blank(width, height):
    return [[BLACK] * width for _ in range(height)]


def png_bytes(pixels):
    """Encodes rows of (r, g, b) or (r, g, b, a) tuples as an 8-bit PNG: colour
    type 2 (RGB, no alpha) or 6 (RGBA), chosen by the tuples' length."""
    height = len(pixels)
    width = len(pixels[0])
    channels = len(pixels[0][0])
    colour_type = {3: 2, 4: 6}[channels]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = bytearray()
    for row in pixels:
        assert len(row) == width
        raw.append(0)  # filter type None on every scanline
        for px in row:
            assert len(px) == channels
            raw += bytes(px)
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def arrow():
    """9 x 9 radar marker: a solid white triangle pointing to +x.

    It spans rows 2..6 around the middle row 4. Each row away from the middle
    loses three pixels at the tip, which gives straight, symmetric flanks:
    row 4 runs x 0..8, rows 3 and 5 run 0..5, rows 2 and 6 run 0..2.
    """
    img = blank(9, 9)
    for y in range(2, 7):
        reach = 8 - 3 * abs(y - 4)
        for x in range(reach + 1):
            img[y][x] = WHITE
    return img


def grid_point():
    """11 x 11 arena grid mark: a one-pixel plus centred on (5, 5) that fades
    from white at the centre through light grey to mid grey at the arm ends,
    with four light-grey pixels on the diagonals around the centre."""
    img = blank(11, 11)
    c = 5
    for d in range(-5, 6):
        dist = abs(d)
        shade = WHITE if dist <= 1 else LIGHT if dist <= 3 else MID
        img[c][c + d] = shade  # horizontal arm
        img[c + d][c] = shade  # vertical arm
    for dx in (-1, 1):
        for dy in (-1, 1):
            img[c + dy][c + dx] = LIGHT
    return img


def ship_image(notch_depth=4.0):
    """29 x 18 hull: a wedge whose nose is the middle of the right edge.

    Folded about the horizontal axis (rows r and 17 - r are mirror images) the
    hull is bounded by two straight lines: the flank, running from the rear
    corner to the nose, and the rear edge, a shallow V notch that makes the
    tail read as two fins. A pixel belongs to the hull when its centre lies
    inside. Hull pixels whose centre is less than two pixel steps from a
    boundary line (measured along the row or column that crosses that line
    most steeply, so every edge gets exactly two pixels) form the white
    outline; the rest is the mid-grey body, with a small white diamond on the
    image centre.
    """
    w, h = 29, 18
    mid_y = h / 2.0  # 9.0: the horizontal axis lies between rows 8 and 9
    nose_x = w - 0.5  # centre of the last column
    rear_half = mid_y - 0.5  # half-height of the rear column (rows 0..17)

    # Each boundary line is a*cx + b*off <= c with off = |cy - mid_y|. The flank
    # reaches half-height 0.5 at the nose column, so both middle rows touch the
    # right edge, and rear_half at the second column, so the outermost rows
    # start with a two-pixel step like the rest of the staircase.
    slope = (rear_half - 0.5) / (nose_x - 1.5)
    lines = [
        (slope, 1.0, 0.5 + slope * nose_x),  # flank: off <= 0.5 + slope*(nose_x - cx)
        # rear V: cx >= notch_depth * (1 - off/mid_y), apex on the axis
        (-1.0, -notch_depth / mid_y, -notch_depth),
    ]

    def steps_to_edge(cx, off):
        """Smallest distance from the point to a boundary line, in whole pixel
        steps along the axis that crosses that line most steeply; negative
        outside."""
        best = None
        for a, b, c in lines:
            d = (c - a * cx - b * off) / max(abs(a), abs(b))
            best = d if best is None else min(best, d)
        return best

    # Several pixel centres sit exactly on a line (the corners of the
    # staircase); the tolerance keeps them inside whatever the rounding.
    eps = 1e-9
    img = blank(w, h)
    for y in range(h):
        for x in range(w):
            d = steps_to_edge(x + 0.5, abs(y + 0.5 - mid_y))
            if d >= -eps:
                img[y][x] = WHITE if d < 2.0 - eps else MID

    # diamond centred on column 14 and the axis between rows 8 and 9
    for y, (x0, x1) in {7: (14, 14), 8: (13, 15), 9: (13, 15), 10: (14, 14)}.items():
        for x in range(x0, x1 + 1):
            img[y][x] = WHITE
    return img


IMAGES = {
    "arrow.png": arrow,
    "grid_point.png": grid_point,
    "ship_image.png": ship_image,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets")
    os.makedirs(out_dir, exist_ok=True)
    for name, draw in IMAGES.items():
        path = os.path.join(out_dir, name)
        with open(path, "wb") as f:
            f.write(png_bytes(draw()))
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
