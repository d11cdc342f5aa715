#!/usr/bin/env python3
"""Writes a large binary STL for the floor benchmarks: a bumpy ring (torus) lying flat, of
2 x rings x segments facets (1,000,000 by default), every facet a proper triangle.

    bench/floor_make_model.py OUT.stl [--rings 500] [--segments 1000]
"""
import argparse
import math
import struct


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--rings", type=int, default=500)
    parser.add_argument("--segments", type=int, default=1000)
    args = parser.parse_args()
    stacks, slices = args.rings, args.segments

    # Grid of points around the tube (i) and along the ring (j); the last row and column
    # repeat the first so the surface closes. Bumps keep the lighting from looking flat.
    grid = []
    for i in range(stacks + 1):
        theta = 2.0 * math.pi * (i % stacks) / stacks
        row = []
        for j in range(slices + 1):
            phi = 2.0 * math.pi * (j % slices) / slices
            tube = 7.0 * (1.0 + 0.08 * math.sin(5 * theta) * math.sin(12 * phi))
            ring = 20.0 + tube * math.cos(theta)
            row.append((ring * math.cos(phi), ring * math.sin(phi), tube * math.sin(theta)))
        grid.append(row)

    facet = struct.Struct("<12fH")
    count = 2 * stacks * slices
    out = bytearray(84 + facet.size * count)
    out[0:80] = b"floor benchmark model".ljust(80, b" ")
    struct.pack_into("<I", out, 80, count)
    offset = 84

    def emit(a, b, c):
        nonlocal offset
        ux, uy, uz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        vx, vy, vz = c[0] - a[0], c[1] - a[1], c[2] - a[2]
        nx, ny, nz = uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx
        length = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
        facet.pack_into(out, offset, nx / length, ny / length, nz / length,
                        *a, *b, *c, 0)
        offset += facet.size

    # Counter-clockwise seen from outside.
    for i in range(stacks):
        top, bottom = grid[i], grid[i + 1]
        for j in range(slices):
            emit(top[j], bottom[j + 1], bottom[j])
            emit(top[j], top[j + 1], bottom[j + 1])

    with open(args.out, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
