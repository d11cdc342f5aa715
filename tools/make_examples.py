#!/usr/bin/env python3
"""Generate the example STL models: a bracket with holes, a spur gear, a UV sphere, and
the same sphere torn open in two places.

Usage: python3 tools/make_examples.py [--out DIR]
  --out DIR   where the files go (default: examples/ next to tools/)

Writes bracket, gear, sphere and torn_sphere each as binary (<name>_binary.stl) and
ASCII (<name>_ascii.stl). Every model but torn_sphere is a closed mesh: each edge is
shared by exactly two facets, in opposite directions. torn_sphere lacks two patches
of facets, one facing the viewer's first view and one behind it: the edges round the
patches belong to one facet each (open edges), every other edge to two. In every
model the winding is counter-clockwise seen from outside and each stored normal is
the unit normal of that winding. Units are millimetres and every model rests on
z = 0. The script checks all of this before writing and stops with an error if a
model fails. Python 3 standard library only.
"""

import argparse
import math
import os
import struct
import sys

# ---------------------------------------------------------------------------
# Vector helpers


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit(v):
    length = math.sqrt(dot(v, v))
    return (v[0] / length, v[1] / length, v[2] / length) if length > 0 else (0.0, 0.0, 0.0)


def centroid(tri):
    return tuple((tri[0][k] + tri[1][k] + tri[2][k]) / 3.0 for k in range(3))


def f32(x):
    """Rounds to the float32 the binary file stores, so both formats carry the same numbers."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


class Mesh:
    """A list of triangles; oriented() puts each one the right way round."""

    def __init__(self):
        self.triangles = []

    def add(self, a, b, c):
        self.triangles.append((a, b, c))

    def oriented(self, a, b, c, outward):
        # outward: the direction the facet must face, for the facets whose side is easy to
        # state (planes, cylinders, the sphere).
        if dot(cross(sub(b, a), sub(c, a)), outward) < 0:
            b, c = c, b
        self.add(a, b, c)

    def quad(self, a, b, c, d):
        """a b c d counter-clockwise seen from outside."""
        self.add(a, b, c)
        self.add(a, c, d)


# ---------------------------------------------------------------------------
# Planar pieces


def zipper(mesh, outer, inner, normal):
    """Fills the ring between two loops that are both star-shaped about one centre.

    Each loop is a list of (point, polar angle) running counter-clockwise; the loops' own
    points are the only vertices, so neighbouring faces can share them. Each step closes the
    loop edge whose middle comes first in angle, which keeps every spoke within half an edge's
    angle of its ends and so clear of the inner loop.
    """
    start = outer[0][1]

    def relative(loop):
        return [(p, (a - start) % (2 * math.pi)) for p, a in loop]

    outer = relative(outer)
    inner = sorted(relative(inner), key=lambda item: item[1])
    no, ni = len(outer), len(inner)

    def angle(loop, k):
        return loop[k % len(loop)][1] + 2 * math.pi * (k // len(loop))

    i = j = 0
    while i < no or j < ni:
        if i < no and j < ni:
            take_outer = (angle(outer, i) + angle(outer, i + 1)) <= (
                angle(inner, j) + angle(inner, j + 1))
        else:
            take_outer = i < no
        if take_outer:
            mesh.oriented(outer[i % no][0], outer[(i + 1) % no][0], inner[j % ni][0], normal)
            i += 1
        else:
            mesh.oriented(outer[i % no][0], inner[(j + 1) % ni][0], inner[j % ni][0], normal)
            j += 1


def polar_loop(points, centre, to_plane):
    """Pairs each 3-D point with its polar angle about centre in the face's plane."""
    loop = []
    for p in points:
        u, v = to_plane(p)
        loop.append((p, math.atan2(v - centre[1], u - centre[0]) % (2 * math.pi)))
    loop.sort(key=lambda item: item[1])
    return loop


# ---------------------------------------------------------------------------
# Bracket: an L-shaped plate, x along its length, with two vertical holes in the base and
# two horizontal holes in the upright.

BRACKET_LENGTH = 80.0
BRACKET_DEPTH = 40.0  # base, along y
BRACKET_HEIGHT = 50.0  # upright, along z
BRACKET_THICK = 6.0
BRACKET_CELLS = [0.0, 10.0, 30.0, 50.0, 70.0, 80.0]  # x breaks shared by every long face
BASE_HOLE_RADIUS = 5.0
UPRIGHT_HOLE_RADIUS = 4.0
HOLE_SEGMENTS = 160


def face_strip(mesh, corner, long_axis, cross_from, cross_to, cross_axis, normal, holes):
    """A rectangle along x split at BRACKET_CELLS; a cell holding a hole is zippered round it.

    corner gives the fixed coordinate; cross_axis (1 = y, 2 = z) runs from cross_from to
    cross_to; holes maps a cell index to its circle of 3-D points and the hole centre.
    """

    def point(x, c):
        p = list(corner)
        p[long_axis] = x
        p[cross_axis] = c
        return tuple(p)

    for k in range(len(BRACKET_CELLS) - 1):
        x0, x1 = BRACKET_CELLS[k], BRACKET_CELLS[k + 1]
        corners = [point(x0, cross_from), point(x1, cross_from), point(x1, cross_to),
                   point(x0, cross_to)]
        if k not in holes:
            mesh.oriented(corners[0], corners[1], corners[2], normal)
            mesh.oriented(corners[0], corners[2], corners[3], normal)
            continue
        circle, centre = holes[k]

        def to_plane(p):
            return (p[long_axis], p[cross_axis])

        zipper(mesh, polar_loop(corners, centre, to_plane), polar_loop(circle, centre, to_plane),
               normal)


def circle_points(centre, radius, axis, level):
    """HOLE_SEGMENTS points round a hole whose axis is x/y/z = axis, at that axis' level."""
    points = []
    for s in range(HOLE_SEGMENTS):
        t = 2 * math.pi * s / HOLE_SEGMENTS
        a, b = centre[0] + radius * math.cos(t), centre[1] + radius * math.sin(t)
        if axis == 2:
            points.append((a, b, level))
        else:  # axis y: the circle lies in x (a) and z (b)
            points.append((a, level, b))
    return points


def hole_wall(mesh, low, high, axis_point, axis):
    """The cylinder between two matching circles, facing the hole's axis."""
    n = len(low)
    for s in range(n):
        a, b, c, d = low[s], low[(s + 1) % n], high[(s + 1) % n], high[s]
        mid = centroid((a, b, c))
        toward = list(sub(axis_point, mid))
        toward[axis] = 0.0
        mesh.oriented(a, b, c, toward)
        mesh.oriented(a, c, d, toward)


def make_bracket():
    mesh = Mesh()
    L, D, H, T = BRACKET_LENGTH, BRACKET_DEPTH, BRACKET_HEIGHT, BRACKET_THICK
    base_y = (T + D) / 2.0
    upright_z = (T + H) / 2.0
    base_holes, upright_holes = {}, {}
    for cell, x in ((1, 20.0), (3, 60.0)):
        bottom = circle_points((x, base_y), BASE_HOLE_RADIUS, 2, 0.0)
        top = circle_points((x, base_y), BASE_HOLE_RADIUS, 2, T)
        hole_wall(mesh, bottom, top, (x, base_y, 0.0), 2)
        base_holes[cell] = (bottom, top, (x, base_y))
        outside = circle_points((x, upright_z), UPRIGHT_HOLE_RADIUS, 1, 0.0)
        inside = circle_points((x, upright_z), UPRIGHT_HOLE_RADIUS, 1, T)
        hole_wall(mesh, outside, inside, (x, 0.0, upright_z), 1)
        upright_holes[cell] = (outside, inside, (x, upright_z))

    def pick(holes, which):
        return {k: (v[which], v[2]) for k, v in holes.items()}

    # The six long faces of the L, each split at the same x breaks.
    face_strip(mesh, (0, 0, 0), 0, 0.0, D, 1, (0, 0, -1), pick(base_holes, 0))  # underside
    face_strip(mesh, (0, 0, T), 0, T, D, 1, (0, 0, 1), pick(base_holes, 1))  # base top
    face_strip(mesh, (0, D, 0), 0, 0.0, T, 2, (0, 1, 0), {})  # base front edge
    face_strip(mesh, (0, 0, 0), 0, 0.0, H, 2, (0, -1, 0), pick(upright_holes, 0))  # back
    face_strip(mesh, (0, T, 0), 0, T, H, 2, (0, 1, 0), pick(upright_holes, 1))  # upright front
    face_strip(mesh, (0, 0, H), 0, 0.0, T, 1, (0, 0, 1), {})  # upright top edge

    # The two L-shaped ends.
    for x, normal in ((0.0, (-1, 0, 0)), (L, (1, 0, 0))):
        p = [(x, 0.0, 0.0), (x, D, 0.0), (x, D, T), (x, T, T), (x, T, H), (x, 0.0, H)]
        for a, b, c in ((0, 1, 2), (0, 2, 3), (0, 3, 4), (0, 4, 5)):
            mesh.oriented(p[a], p[b], p[c], normal)
    return mesh


# ---------------------------------------------------------------------------
# Spur gear: involute teeth (radial below the base circle), a round bore.

GEAR_MODULE = 2.0
GEAR_TEETH = 24
GEAR_PRESSURE_ANGLE = math.radians(20.0)
GEAR_WIDTH = 8.0
GEAR_BORE_RADIUS = 6.0
GEAR_FLANK_STEPS = 6
GEAR_TIP_STEPS = 4
GEAR_ROOT_STEPS = 4
GEAR_BORE_SEGMENTS = 128
GEAR_ROOT_TAPER = 0.25  # radians of widening per unit of relative depth below the base circle
GEAR_BAND_GAP = 2.0  # a circle this far inside the root carries the outline down to the bore


def involute(alpha):
    return math.tan(alpha) - alpha


def gear_profile():
    """(angle, radius) pairs in increasing angle round the whole gear."""
    pitch = GEAR_MODULE * GEAR_TEETH / 2.0
    base = pitch * math.cos(GEAR_PRESSURE_ANGLE)
    tip = pitch + GEAR_MODULE
    root = pitch - 1.25 * GEAR_MODULE
    pitch_inv = involute(GEAR_PRESSURE_ANGLE)

    def half_thickness(r):
        # Angular half-width of the tooth at radius r. Below the base circle the flank widens
        # slightly towards the root instead of running radially, so that every point of the
        # outline has its own polar angle.
        if r < base:
            return half_thickness(base) + GEAR_ROOT_TAPER * (base - r) / base
        return math.pi / (2 * GEAR_TEETH) + pitch_inv - involute(math.acos(base / r))

    flank = [root + (tip - root) * s / GEAR_FLANK_STEPS for s in range(GEAR_FLANK_STEPS + 1)]
    pitch_angle = 2 * math.pi / GEAR_TEETH
    profile = []
    for k in range(GEAR_TEETH):
        centre = k * pitch_angle
        for r in flank:  # rising flank
            profile.append((centre - half_thickness(r), r))
        tip_half = half_thickness(tip)
        for s in range(1, GEAR_TIP_STEPS):
            profile.append((centre - tip_half + 2 * tip_half * s / GEAR_TIP_STEPS, tip))
        for r in reversed(flank):  # falling flank
            profile.append((centre + half_thickness(r), r))
        gap_from = centre + half_thickness(root)
        gap_to = centre + pitch_angle - half_thickness(root)
        for s in range(1, GEAR_ROOT_STEPS):
            profile.append((gap_from + (gap_to - gap_from) * s / GEAR_ROOT_STEPS, root))
    return profile


def make_gear():
    mesh = Mesh()
    profile = gear_profile()
    W = GEAR_WIDTH

    band = GEAR_MODULE * GEAR_TEETH / 2.0 - 1.25 * GEAR_MODULE - GEAR_BAND_GAP

    def ring_at(z, radius=None):
        return [((radius or r) * math.cos(a), (radius or r) * math.sin(a), z) for a, r in profile]

    def bore_at(z):
        loop = []
        for s in range(GEAR_BORE_SEGMENTS):
            a = 2 * math.pi * s / GEAR_BORE_SEGMENTS
            loop.append(((GEAR_BORE_RADIUS * math.cos(a), GEAR_BORE_RADIUS * math.sin(a), z), a))
        return loop

    # Each face: a band of quads from the outline in to a circle with one point per outline
    # point, then the plain ring from that circle to the bore.
    n = len(profile)
    for z, normal in ((0.0, (0, 0, -1)), (W, (0, 0, 1))):
        outline, inner = ring_at(z), ring_at(z, band)
        for s in range(n):
            a, b, c, d = inner[s], outline[s], outline[(s + 1) % n], inner[(s + 1) % n]
            mesh.oriented(a, b, c, normal)
            mesh.oriented(a, c, d, normal)
        zipper(mesh, [(p, a) for p, (a, _) in zip(inner, profile)], bore_at(z), normal)

    # Outer wall: the profile runs counter-clockwise, so (edge, up) faces outward.
    low, high = ring_at(0.0), ring_at(W)
    for s in range(n):
        mesh.quad(low[s], low[(s + 1) % n], high[(s + 1) % n], high[s])
    bore_low, bore_high = [p for p, _ in bore_at(0.0)], [p for p, _ in bore_at(W)]
    hole_wall(mesh, bore_low, bore_high, (0.0, 0.0, 0.0), 2)
    return mesh


# ---------------------------------------------------------------------------
# UV sphere resting on the floor.

SPHERE_RADIUS = 25.0
SPHERE_SEGMENTS = 64
SPHERE_RINGS = 32


def make_sphere(missing=()):
    """missing: (ring, segment) quads left out."""
    mesh = Mesh()
    centre = (0.0, 0.0, SPHERE_RADIUS)

    def point(ring, seg):
        if ring == 0:
            return (0.0, 0.0, 2 * SPHERE_RADIUS)
        if ring == SPHERE_RINGS:
            return (0.0, 0.0, 0.0)
        theta = math.pi * ring / SPHERE_RINGS
        phi = 2 * math.pi * (seg % SPHERE_SEGMENTS) / SPHERE_SEGMENTS
        return (SPHERE_RADIUS * math.sin(theta) * math.cos(phi),
                SPHERE_RADIUS * math.sin(theta) * math.sin(phi),
                SPHERE_RADIUS + SPHERE_RADIUS * math.cos(theta))

    for ring in range(SPHERE_RINGS):
        for seg in range(SPHERE_SEGMENTS):
            if (ring, seg) in missing:
                continue
            a, b = point(ring, seg), point(ring, seg + 1)
            c, d = point(ring + 1, seg + 1), point(ring + 1, seg)
            if ring > 0:
                mesh.oriented(a, b, c, sub(centroid((a, b, c)), centre))
            if ring < SPHERE_RINGS - 1:
                mesh.oriented(a, c, d, sub(centroid((a, c, d)), centre))
    return mesh


# The torn sphere's two missing patches of quads (rings from the top, segments from +x
# anticlockwise seen from above): one that the viewer's first view faces, and a smaller
# one behind the sphere from there.
TORN_PATCHES = ((range(12, 17), range(6, 12)), (range(14, 17), range(40, 44)))


def torn_quads():
    return {(ring, seg) for rings, segs in TORN_PATCHES for ring in rings for seg in segs}


def torn_open_edges():
    """Each patch of r x s quads away from the poles is rimmed by 2 (r + s) open edges."""
    return sum(2 * (len(rings) + len(segs)) for rings, segs in TORN_PATCHES)


def make_torn_sphere():
    return make_sphere(torn_quads())


# ---------------------------------------------------------------------------
# Checking and writing


def stored(mesh):
    """Facets as the files hold them: float32 vertices and the unit normal of the winding."""
    facets = []
    for tri in mesh.triangles:
        verts = [tuple(f32(c) for c in v) for v in tri]
        normal = unit(cross(sub(verts[1], verts[0]), sub(verts[2], verts[0])))
        facets.append((tuple(f32(c) for c in normal), verts))
    return facets


def check(name, facets, open_edges=0):
    """Checks the facets; open_edges is how many edges must belong to one facet only."""
    edges = {}
    volume = 0.0
    min_z = min(v[2] for _, verts in facets for v in verts)
    for normal, verts in facets:
        if normal == (0.0, 0.0, 0.0):
            raise SystemExit(f"{name}: degenerate facet {verts}")
        for k in range(3):
            edge = (verts[k], verts[(k + 1) % 3])
            edges[edge] = edges.get(edge, 0) + 1
        volume += dot(verts[0], cross(verts[1], verts[2])) / 6.0
    found_open = 0
    for (a, b), count in edges.items():
        reverse = edges.get((b, a))
        if count == 1 and reverse is None and open_edges:
            found_open += 1
            continue
        if count != 1 or reverse != 1:
            raise SystemExit(f"{name}: edge {a} -> {b} used {count} times, "
                             f"reverse {reverse} times")
    if found_open != open_edges:
        raise SystemExit(f"{name}: {found_open} open edges, {open_edges} expected")
    if volume <= 0:
        raise SystemExit(f"{name}: facets face inward (volume {volume})")
    if min_z != 0.0:
        raise SystemExit(f"{name}: lowest point at z = {min_z}, not on the floor")
    return volume


def write_binary(path, name, facets):
    header = f"Triglance example {name}, millimetres".encode("ascii").ljust(80, b" ")
    with open(path, "wb") as out:
        out.write(header)
        out.write(struct.pack("<I", len(facets)))
        for normal, verts in facets:
            out.write(struct.pack("<3f", *normal))
            for v in verts:
                out.write(struct.pack("<3f", *v))
            out.write(b"\0\0")


def write_ascii(path, name, facets):
    def num(x):
        # Nine significant digits give back the exact float32.
        return f"{x:.9g}"

    lines = [f"solid {name}"]
    for normal, verts in facets:
        lines.append("  facet normal " + " ".join(num(c) for c in normal))
        lines.append("    outer loop")
        for v in verts:
            lines.append("      vertex " + " ".join(num(c) for c in v))
        lines.append("    endloop")
        lines.append("  endfacet")
    lines.append(f"endsolid {name}")
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make, open_edges in (("bracket", make_bracket, 0), ("gear", make_gear, 0),
                                   ("sphere", make_sphere, 0),
                                   ("torn_sphere", make_torn_sphere, torn_open_edges())):
        facets = stored(make())
        volume = check(name, facets, open_edges)
        write_binary(os.path.join(args.out, f"{name}_binary.stl"), name, facets)
        write_ascii(os.path.join(args.out, f"{name}_ascii.stl"), name, facets)
        if open_edges:
            print(f"{name}: {len(facets)} facets, {open_edges} open edges")
        else:
            print(f"{name}: {len(facets)} facets, volume {volume:.1f} mm^3")
    return 0


if __name__ == "__main__":
    sys.exit(main())
