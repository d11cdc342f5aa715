#!/usr/bin/env python3
# Writes the large STL models the reader is benchmarked on into FOLDER (never committed):
#   sphere_moved.stl        binary, 1,000,000 facets (50 MB), centred at (250, 150, 100)
#   sphere_moved_ascii.stl  the same mesh as ASCII (about 260 MB)
#   sphere_centred.stl      binary, the same sphere centred on the origin
#   ring_centred.stl        binary, 1,000,000 facets: a flat ring in the y-z plane around the
#                           origin (every vertex of each edge at one distance, all with x = 0)
#   ring_moved.stl          binary, the same ring moved to (250, 150, 100)
#   random.stl              50 MiB of random bytes (Python's random.Random(7)), read as binary
#   sphere_10m.stl          binary, the moved sphere with 10,000,000 facets (500 MB)
#   sphere_50m.stl          binary, the same with 50,000,000 facets (2.5 GB); only with --huge
# Every vertex is repeated in each facet that uses it, as CAD exporters write them.
#   python3 bench/make_big_models.py FOLDER [--huge]
import math, os, random, struct, sys

STACKS, SLICES, RADIUS = 501, 1000, 100.0  # 2 * SLICES * (STACKS - 1) = 1,000,000 facets
RING_POINTS, RING_INNER, RING_OUTER = 500000, 100.0, 101.0  # 2 * RING_POINTS facets


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def facets(centre, stacks=STACKS, slices=SLICES):
    # 2 * slices * (stacks - 1) facets; two rings of points are held at a time.
    cx, cy, cz = centre
    def ring(i):
        theta = math.pi * i / stacks
        s, c = math.sin(theta), math.cos(theta)
        return [(f32(cx + RADIUS * s * math.cos(2 * math.pi * j / slices)),
                 f32(cy + RADIUS * s * math.sin(2 * math.pi * j / slices)), f32(cz + RADIUS * c))
                for j in range(slices)]
    bottom = ring(0)
    for i in range(stacks):
        top, bottom = bottom, ring(i + 1)
        for j in range(slices):
            k = (j + 1) % slices
            if i > 0:
                yield top[j], bottom[j], top[k]
            if i < stacks - 1:
                yield top[k], bottom[j], bottom[k]


def ring_facets(centre):
    cx, cy, cz = centre
    def edge(radius):
        return [(f32(cx), f32(cy + radius * math.cos(2 * math.pi * j / RING_POINTS)),
                 f32(cz + radius * math.sin(2 * math.pi * j / RING_POINTS)))
                for j in range(RING_POINTS)]
    inner, outer = edge(RING_INNER), edge(RING_OUTER)
    for j in range(RING_POINTS):
        k = (j + 1) % RING_POINTS
        yield inner[j], outer[j], outer[k]
        yield inner[j], outer[k], inner[k]


def normal(a, b, c):
    u = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    v = (c[0] - a[0], c[1] - a[1], c[2] - a[2])
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    length = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2) or 1.0
    return (n[0] / length, n[1] / length, n[2] / length)


def write_binary(path, centre, shape=facets):
    # Streamed: the count in the header is written once every record is out.
    record = struct.Struct('<12fH')
    count = 0
    with open(path, 'wb') as out:
        out.write(b'solid sphere (binary)'.ljust(80, b' '))
        out.write(struct.pack('<i', 0))
        chunk = []
        for a, b, c in shape(centre):
            chunk.append(record.pack(*normal(a, b, c), *a, *b, *c, 0))
            if len(chunk) == 65536:
                out.write(b''.join(chunk))
                count += len(chunk)
                chunk = []
        out.write(b''.join(chunk))
        count += len(chunk)
        out.seek(80)
        out.write(struct.pack('<i', count))
    return count


def write_ascii(path, centre):
    with open(path, 'w') as out:
        out.write('solid sphere\n')
        for a, b, c in facets(centre):
            n = normal(a, b, c)
            out.write('  facet normal %e %e %e\n    outer loop\n' % n)
            for p in (a, b, c):
                out.write('      vertex %e %e %e\n' % p)
            out.write('    endloop\n  endfacet\n')
        out.write('endsolid sphere\n')


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != '--huge'):
        sys.exit('usage: make_big_models.py FOLDER [--huge]')
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    moved, centred = (250.0, 150.0, 100.0), (0.0, 0.0, 0.0)
    print('facets:', write_binary(os.path.join(folder, 'sphere_moved.stl'), moved))
    write_binary(os.path.join(folder, 'sphere_centred.stl'), centred)
    write_ascii(os.path.join(folder, 'sphere_moved_ascii.stl'), moved)
    write_binary(os.path.join(folder, 'ring_centred.stl'), centred, ring_facets)
    write_binary(os.path.join(folder, 'ring_moved.stl'), moved, ring_facets)
    with open(os.path.join(folder, 'random.stl'), 'wb') as out:
        out.write(random.Random(7).randbytes(50 * 1024 * 1024))
    # 2 * 2500 * 2000 and 2 * 5000 * 5000 facets.
    write_binary(os.path.join(folder, 'sphere_10m.stl'), moved,
                 lambda centre: facets(centre, 2001, 2500))
    if len(sys.argv) == 3:
        write_binary(os.path.join(folder, 'sphere_50m.stl'), moved,
                     lambda centre: facets(centre, 5001, 5000))
    for name in sorted(os.listdir(folder)):
        print(name, os.path.getsize(os.path.join(folder, name)))


if __name__ == '__main__':
    main()
