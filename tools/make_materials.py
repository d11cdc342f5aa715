#!/usr/bin/env python3
"""Synthesise the gold and silver sphere-map images (Gold.mgi, Silver.mgi).

Usage: python3 tools/make_materials.py [--out DIR] [--preview DIR] [--size N]
  --out DIR      where the .mgi files go (default: res/materials next to tools/)
  --preview DIR  also write Gold.png and Silver.png there, for looking at
  --size N       width and height in pixels (default 256)

Each image is a bright studio (sky gradient, dark horizon line, floor, two soft
light boxes) as a mirrored sphere shows it, tinted like gold or silver plate.
The .mgi format: 16-bit little-endian width and height, then RGB bytes per
pixel, rows bottom first with no padding. Python 3 standard library only.
"""

import argparse
import math
import os
import struct
import zlib

SUPERSAMPLE = 3  # per axis: smooth light-box edges without a blur pass

# Light boxes: direction of the centre (eye space: x right, y up, z towards the
# viewer), half-extents as sines of the angle, brightness above the background.
LIGHT_BOXES = [
    ((-0.55, 0.55, 0.63), 0.38, 0.28, 1.6),
    ((0.75, 0.30, 0.35), 0.20, 0.38, 1.3),
]

# Reflectance of the plate: the background is multiplied by the tint and the
# brightest parts bleach towards white, as polished metal does.
MATERIALS = {
    "Gold": (1.00, 0.77, 0.33),
    "Silver": (0.93, 0.94, 0.97),
}


def normalise(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def smoothstep(edge0, edge1, x):
    t = min(1.0, max(0.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3.0 - 2.0 * t)


def prepare_boxes():
    boxes = []
    for centre, half_w, half_h, power in LIGHT_BOXES:
        c = normalise(centre)
        right = normalise(cross((0.0, 1.0, 0.0), c))
        up = cross(c, right)
        boxes.append((c, right, up, half_w, half_h, power))
    return boxes


BOXES = prepare_boxes()


def environment(r):
    """Brightness (0 dark, 1 white, more for lights) seen along direction r."""
    y = r[1]
    if y >= 0.0:
        # Sky: pale near the horizon, bright overhead.
        value = 0.72 + 0.28 * math.sqrt(y)
    else:
        # Floor: mid grey near the horizon, darker below.
        value = 0.55 - 0.25 * math.sqrt(-y)
    # A dark horizon line gives the chrome look its characteristic band.
    value -= 0.38 * (1.0 - smoothstep(0.0, 0.07, abs(y)))
    for c, right, up, half_w, half_h, power in BOXES:
        facing = dot(r, c)
        if facing <= 0.0:
            continue
        a = abs(dot(r, right)) / half_w
        b = abs(dot(r, up)) / half_h
        value += power * (1.0 - smoothstep(0.65, 1.15, a)) * (1.0 - smoothstep(0.65, 1.15, b))
    return value


def sphere_direction(u, v):
    """Reflection of a view along -z off the sphere point under (u, v) in [-1, 1]."""
    rho = math.hypot(u, v)
    if rho > 0.999:
        # Outside the disc: repeat the rim so filtering never pulls in black.
        u, v = u * 0.999 / rho, v * 0.999 / rho
    nz = math.sqrt(max(0.0, 1.0 - u * u - v * v))
    return (2.0 * nz * u, 2.0 * nz * v, 2.0 * nz * nz - 1.0)


def plate(value, tint):
    """RGB bytes of the environment brightness reflected by a tinted metal."""
    bleach = smoothstep(0.85, 1.6, value)
    out = []
    for t in tint:
        c = min(value, 1.0) * t
        c = c + (1.0 - c) * bleach * 0.85
        out.append(int(round(255.0 * min(1.0, max(0.0, c)))))
    return out


def brightness_map(size):
    """Rows bottom first, each a list of environment brightness per pixel."""
    rows = []
    n = SUPERSAMPLE
    for j in range(size):
        row = []
        for i in range(size):
            total = 0.0
            for sj in range(n):
                v = (j + (sj + 0.5) / n) / size * 2.0 - 1.0
                for si in range(n):
                    u = (i + (si + 0.5) / n) / size * 2.0 - 1.0
                    total += environment(sphere_direction(u, v))
            row.append(total / (n * n))
        rows.append(row)
    return rows


def write_mgi(path, size, rows, tint):
    data = bytearray(struct.pack("<HH", size, size))
    for row in rows:
        for value in row:
            data.extend(plate(value, tint))
    with open(path, "wb") as f:
        f.write(data)


def write_png(path, size, rows, tint):
    raw = bytearray()
    for row in reversed(rows):  # PNG starts at the top
        raw.append(0)
        for value in row:
            raw.extend(plate(value, tint))

    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Synthesise Gold.mgi and Silver.mgi.")
    parser.add_argument("--out", default=os.path.join(here, "..", "res", "materials"))
    parser.add_argument("--preview", default=None)
    parser.add_argument("--size", type=int, default=256)
    args = parser.parse_args()
    if not 1 <= args.size <= 65535:
        parser.error("--size must be between 1 and 65535")

    rows = brightness_map(args.size)
    os.makedirs(args.out, exist_ok=True)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
    for name, tint in MATERIALS.items():
        write_mgi(os.path.join(args.out, name + ".mgi"), args.size, rows, tint)
        if args.preview:
            write_png(os.path.join(args.preview, name + ".png"), args.size, rows, tint)


if __name__ == "__main__":
    main()
