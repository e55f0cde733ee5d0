#!/usr/bin/env python3
"""Draws the desktop icon of VOLTRANE and writes it as RGBA PNGs for the hicolor theme.

    python3 packaging/make_icon.py [output-dir]
    python3 packaging/make_icon.py --page web/icons

The output directory defaults to packaging/icons next to this script; each size
lands in <output-dir>/<N>x<N>/apps/io.github.voltrane.Voltrane.png, the layout
of the hicolor theme, so the build installs the folder as it is. With --page
it writes the two sizes a browser asks of an installable page instead,
icon-192.png and icon-512.png, into the one folder given.

The picture is the player's ship as the game draws it: the hull wedge of
assets/ship_image.png (nose to the right, a notch in the tail, a thick outline
and a small diamond on the centre) tinted with the player's hue, setHSV(340,
0.8, 250) = (250, 49, 116), so the outline takes that colour and the grey body
half of it. It flies up and to the right over a dark rounded square that
carries a few arena grid marks and a fading exhaust trail.

Every size is drawn from the same shapes by supersampling (each pixel is the
average of k x k point samples), so the script needs only the Python standard
library (zlib and struct write the PNGs) and a rerun writes the same bytes.
"""

import math
import os
import sys

# One PNG writer for every picture the project draws.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "assetgen"))
from make_images import png_bytes  # noqa: E402

APP_ID = "io.github.voltrane.Voltrane"
SIZES = (16, 24, 32, 48, 64, 128, 256)
PAGE_SIZES = (192, 512)

PLAYER = (250, 49, 116)  # setHSV(340, 0.8, 250): the player's ship colour in play
BODY = tuple(c * 128 // 255 for c in PLAYER)  # the mid-grey body tinted the same way
BG_TOP = (34, 38, 58)
BG_BOTTOM = (10, 11, 20)
FRAME = (70, 78, 110)
GRID = (92, 100, 132)

# The hull in the units of the 29 x 18 sprite, the origin on its centre: rear
# corners, nose, and the apex of the tail notch 4 units in from the rear edge.
HULL = [(-14.5, -9.0), (14.5, 0.0), (-14.5, 9.0), (-10.5, 0.0)]
OUTLINE = 2.0  # the sprite's two-pixel outline
DIAMOND = [(0.0, -1.9), (1.6, 0.0), (0.0, 1.9), (-1.6, 0.0)]
HEADING = -28.0  # degrees; negative turns the nose up the screen, as in the game


def inset(poly, d):
    """The polygon whose edges lie d units inside those of the convex or
    simple polygon poly (listed clockwise on the screen), found by moving every
    edge inwards and intersecting neighbouring edges."""
    n = len(poly)
    lines = []
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        ex, ey = x1 - x0, y1 - y0
        length = math.hypot(ex, ey)
        # With y down, the inside of a clockwise polygon is to the right of
        # each edge, that is along (-ey, ex).
        nx, ny = -ey / length, ex / length
        lines.append(((x0 + nx * d, y0 + ny * d), (ex, ey)))
    out = []
    for i in range(n):
        (px, py), (dx, dy) = lines[i - 1]
        (qx, qy), (ex, ey) = lines[i]
        det = dx * ey - dy * ex
        s = ((qx - px) * ey - (qy - py) * ex) / det
        out.append((px + s * dx, py + s * dy))
    return out


def inside(poly, x, y):
    """Even-odd test of the point against the polygon's edges."""
    result = False
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            if x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                result = not result
    return result


def placed(poly, scale, cx, cy, heading):
    """The sprite-unit polygon turned to the heading, scaled and moved to (cx, cy)."""
    c, s = math.cos(math.radians(heading)), math.sin(math.radians(heading))
    return [(cx + scale * (x * c - y * s), cy + scale * (x * s + y * c)) for x, y in poly]


def in_rounded_square(x, y, lo, hi, r):
    """Whether the point lies in the square [lo, hi]^2 with corners rounded by r."""
    qx = max(lo + r - x, 0.0, x - (hi - r))
    qy = max(lo + r - y, 0.0, y - (hi - r))
    return lo <= x <= hi and lo <= y <= hi and qx * qx + qy * qy <= r * r


def blend(under, over, a):
    return tuple(u + (o - u) * a for u, o in zip(under, over))


def draw(size):
    """Returns rows of (r, g, b, a) for one icon size."""
    k = max(4, 256 // size)  # samples per pixel along each axis
    n = size * k
    unit = n / 64.0  # the layout below is on a 64-unit square

    lo, hi, radius = 2.0 * unit, 62.0 * unit, 12.0 * unit
    frame = max(1.0 * unit, k * 0.75)  # at least three quarters of a pixel wide

    ship_scale = 1.5 * unit
    ship_cx, ship_cy = 36.5 * unit, 30.0 * unit
    # The outline keeps at least 1.1 pixel at the small sizes.
    outline = max(OUTLINE, 1.1 * k / ship_scale)
    hull = placed(HULL, ship_scale, ship_cx, ship_cy, HEADING)
    body = placed(inset(HULL, outline), ship_scale, ship_cx, ship_cy, HEADING)
    diamond = placed(DIAMOND, ship_scale * (1.0 if size >= 32 else 1.4), ship_cx, ship_cy, HEADING)
    bounds = [min(p[0] for p in hull), max(p[0] for p in hull),
              min(p[1] for p in hull), max(p[1] for p in hull)]

    # Exhaust: a line of dots behind the tail, smaller and fainter with distance,
    # as the particles the game leaves behind a moving ship.
    back = (-math.cos(math.radians(HEADING)), -math.sin(math.radians(HEADING)))
    tail_x = ship_cx + back[0] * 14.5 * ship_scale
    tail_y = ship_cy + back[1] * 14.5 * ship_scale
    sparks = []
    if size >= 24:
        for i in range(1, 4):
            dist = (0.5 + 3.6 * i) * unit
            sparks.append((tail_x + back[0] * dist, tail_y + back[1] * dist,
                           (2.1 - 0.4 * i) * unit, 0.8 - 0.2 * i))

    # Grid marks: small plus signs on a 16-unit lattice, only where they read.
    grid = []
    if size >= 48:
        for gy in (16, 32, 48):
            for gx in (16, 32, 48):
                grid.append((gx * unit, gy * unit))
    arm, thick = 2.5 * unit, 0.45 * unit

    acc = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for sy in range(n):
        y = sy + 0.5
        row = acc[sy // k]
        shade = (y - lo) / (hi - lo)
        bg = blend(BG_TOP, BG_BOTTOM, min(1.0, max(0.0, shade)))
        for sx in range(n):
            x = sx + 0.5
            if not in_rounded_square(x, y, lo, hi, radius):
                continue
            if in_rounded_square(x, y, lo + frame, hi - frame, radius - frame):
                colour = bg
                for gx, gy in grid:
                    if (abs(x - gx) <= arm and abs(y - gy) <= thick) or \
                       (abs(y - gy) <= arm and abs(x - gx) <= thick):
                        colour = GRID
                for px, py, pr, pa in sparks:
                    if (x - px) ** 2 + (y - py) ** 2 <= pr * pr:
                        colour = blend(colour, PLAYER, pa)
                if bounds[0] <= x <= bounds[1] and bounds[2] <= y <= bounds[3] and inside(hull, x, y):
                    colour = PLAYER
                    if inside(body, x, y) and not inside(diamond, x, y):
                        colour = BODY
            else:
                colour = FRAME
            cell = row[sx // k]
            cell[0] += colour[0]
            cell[1] += colour[1]
            cell[2] += colour[2]
            cell[3] += 1.0

    out = []
    for row in acc:
        line = []
        for r, g, b, cover in row:
            if cover == 0:
                line.append((0, 0, 0, 0))
            else:
                # Colour averaged over the covered samples only, so the
                # rounded corners fade by alpha and not towards black.
                line.append((round(r / cover), round(g / cover), round(b / cover),
                             round(255 * cover / (k * k))))
        out.append(line)
    return out


def write(path, size):
    with open(path, "wb") as f:
        f.write(png_bytes(draw(size)))
    print("wrote", os.path.normpath(path))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if sys.argv[1:2] == ["--page"]:
        out_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "web", "icons")
        os.makedirs(out_dir, exist_ok=True)
        for size in PAGE_SIZES:
            write(os.path.join(out_dir, "icon-%d.png" % size), size)
        return
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "icons")
    for size in SIZES:
        folder = os.path.join(out_dir, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, APP_ID + ".png"), size)


if __name__ == "__main__":
    main()
