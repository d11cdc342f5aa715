#!/usr/bin/env python3
"""Draw the program's icon: a faceted pyramid of triangles on a blue tile.

Usage: python3 tools/make_icon.py [--out DIR]
  --out DIR  the hicolor theme folder to fill (default: res/icons/hicolor next to tools/)

Writes scalable/apps/triglance.svg and NxN/apps/triglance.png for the usual theme
sizes. One list of shapes feeds both: the SVG states it, and a small scanline
rasteriser (exact coverage across a row, 8 sub-rows per pixel) paints the PNGs,
so every size is drawn from the shapes rather than scaled from another picture.
Python 3 standard library only; the output is the same on every run.
"""

import argparse
import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
CANVAS = 256.0  # the shapes' coordinate space
SUBROWS = 8


def rounded_square(x0, y0, x1, y1, radius, steps=12):
    points = []
    corners = ((x1 - radius, y0 + radius, -90), (x1 - radius, y1 - radius, 0),
               (x0 + radius, y1 - radius, 90), (x0 + radius, y0 + radius, 180))
    for cx, cy, start in corners:
        for i in range(steps + 1):
            a = math.radians(start + 90.0 * i / steps)
            points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return points


def ellipse(cx, cy, rx, ry, steps=48):
    return [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def shrink(triangle, amount):
    """The triangle moved towards its centroid by amount, leaving a seam to its neighbours."""
    cx = sum(p[0] for p in triangle) / 3
    cy = sum(p[1] for p in triangle) / 3
    out = []
    for x, y in triangle:
        d = math.hypot(x - cx, y - cy)
        t = max(0.0, (d - amount) / d)
        out.append((cx + (x - cx) * t, cy + (y - cy) * t))
    return out


def subdivide(a, b, c):
    mid = lambda p, q: ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
    ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
    return [(a, ab, ca), (ab, b, bc), (ca, bc, c), (ab, bc, ca)]


def shade(rgb, factor):
    return tuple(max(0, min(255, round(v * factor))) for v in rgb)


def shapes():
    """(points, fill) in drawing order; fill is (r, g, b, a) or ('gradient', top, bottom, y0, y1)."""
    out = [(rounded_square(16, 16, 240, 240, 44), ('gradient', (86, 140, 232), (24, 58, 138), 16, 240)),
           (ellipse(128, 206, 86, 15), (8, 20, 60, 110))]
    apex, left, front, right = (128, 40), (46, 180), (142, 212), (212, 176)
    faces = (((left, front, apex), (246, 248, 252)), ((front, right, apex), (168, 186, 214)))
    for corners, colour in faces:
        # The face's darker shade shows through the seams as the mesh's edges.
        out.append((list(corners), shade(colour, 0.62) + (255,)))
        for i, triangle in enumerate(subdivide(*corners)):
            out.append((shrink(triangle, 2.2), shade(colour, (1.0, 0.95, 0.9, 0.97)[i]) + (255,)))
    return out


def colour_hex(rgb):
    return '#%02x%02x%02x' % rgb[:3]


def svg(shape_list):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
             '  <defs>']
    body = []
    gradients = 0
    for points, fill in shape_list:
        d = 'M' + ' L'.join('%.2f,%.2f' % p for p in points) + ' Z'
        if fill[0] == 'gradient':
            _, top, bottom, y0, y1 = fill
            gradients += 1
            name = 'g%d' % gradients
            lines.append('    <linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="0" y1="%g" '
                         'x2="0" y2="%g"><stop offset="0" stop-color="%s"/>'
                         '<stop offset="1" stop-color="%s"/></linearGradient>'
                         % (name, y0, y1, colour_hex(top), colour_hex(bottom)))
            body.append('  <path d="%s" fill="url(#%s)"/>' % (d, name))
        else:
            opacity = '' if fill[3] == 255 else ' fill-opacity="%.3f"' % (fill[3] / 255)
            body.append('  <path d="%s" fill="%s"%s/>' % (d, colour_hex(fill), opacity))
    lines.append('  </defs>')
    return '\n'.join(lines + body + ['</svg>']) + '\n'


def coverage(points, size):
    """Per-pixel coverage (0..1) of the polygon at size x size, even-odd rule."""
    scale = size / CANVAS
    pts = [(x * scale, y * scale) for x, y in points]
    edges = [(pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts))]
    cover = [0.0] * (size * size)
    for row in range(size):
        for sub in range(SUBROWS):
            y = row + (sub + 0.5) / SUBROWS
            xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                        for (x0, y0), (x1, y1) in edges if (y0 <= y < y1) or (y1 <= y < y0))
            for start, end in zip(xs[0::2], xs[1::2]):
                start, end = max(start, 0.0), min(end, float(size))
                px = int(start)
                while px < size and px < end:
                    part = min(end, px + 1) - max(start, px)
                    if part > 0:
                        cover[row * size + px] += part / SUBROWS
                    px += 1
    return cover


def render(shape_list, size):
    rgba = [(0.0, 0.0, 0.0, 0.0)] * (size * size)
    for points, fill in shape_list:
        cover = coverage(points, size)
        for i, c in enumerate(cover):
            if c <= 0:
                continue
            if fill[0] == 'gradient':
                _, top, bottom, y0, y1 = fill
                y = ((i // size) + 0.5) * CANVAS / size
                t = min(1.0, max(0.0, (y - y0) / (y1 - y0)))
                colour = tuple(top[k] + (bottom[k] - top[k]) * t for k in range(3))
                alpha = 1.0
            else:
                colour, alpha = fill[:3], fill[3] / 255
            a = min(1.0, c) * alpha
            r, g, b, under = rgba[i]
            out = a + under * (1 - a)
            mix = lambda new, old: (new * a + old * under * (1 - a)) / out
            rgba[i] = (mix(colour[0], r), mix(colour[1], g), mix(colour[2], b), out)
    return rgba


def png(rgba, size):
    raw = bytearray()
    for row in range(size):
        raw.append(0)
        for r, g, b, a in rgba[row * size:(row + 1) * size]:
            raw += bytes((round(r), round(g), round(b), round(a * 255)))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', default=os.path.join(here, '..', 'res', 'icons', 'hicolor'))
    args = parser.parse_args()
    shape_list = shapes()
    write(os.path.join(args.out, 'scalable', 'apps', 'triglance.svg'), svg(shape_list).encode())
    for size in SIZES:
        write(os.path.join(args.out, '%dx%d' % (size, size), 'apps', 'triglance.png'),
              png(render(shape_list, size), size))


if __name__ == '__main__':
    main()
