#!/usr/bin/env python3
# Writes the weld's slow case and its control into FOLDER (never committed):
#   circle_centred.stl  binary, 200,000 facets over a single circle of 200,000 vertices of
#                       radius 100 in the y-z plane around the origin: each facet joins two
#                       neighbours and the vertex a third of the way round (every vertex at
#                       one distance from the origin, all with x = 0)
#   circle_moved.stl    the same circle moved to (250, 150, 100)
#   python3 bench/stl_make_circles.py FOLDER
import math, os, struct, sys

POINTS, RADIUS = 200000, 100.0


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def write(path, centre):
    cx, cy, cz = centre
    ring = [(f32(cx), f32(cy + RADIUS * math.cos(2 * math.pi * j / POINTS)),
             f32(cz + RADIUS * math.sin(2 * math.pi * j / POINTS))) for j in range(POINTS)]
    record = struct.Struct('<12fH')
    with open(path, 'wb') as out:
        out.write(b'circle'.ljust(80, b' '))
        out.write(struct.pack('<i', POINTS))
        for j in range(POINTS):
            a, b, c = ring[j], ring[(j + 1) % POINTS], ring[(j + POINTS // 3) % POINTS]
            # The circle's plane is x = constant: the facets face along x.
            out.write(record.pack(1.0, 0.0, 0.0, *a, *b, *c, 0))


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: stl_make_circles.py FOLDER')
    os.makedirs(sys.argv[1], exist_ok=True)
    write(os.path.join(sys.argv[1], 'circle_centred.stl'), (0.0, 0.0, 0.0))
    write(os.path.join(sys.argv[1], 'circle_moved.stl'), (250.0, 150.0, 100.0))


if __name__ == '__main__':
    main()
