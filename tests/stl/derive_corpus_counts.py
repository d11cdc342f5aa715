#!/usr/bin/env python3
# Derives, independently of the C++ reader, what loading each STL file should give: the
# facets read (raw facets minus degenerate triangles: cross product of the sides from the
# first corner no longer than 1e-13 times the square of the corners' largest coordinate, or
# than 1e-13 when that is 1 or more; or a non-finite corner), and the facets and vertices left
# after the document's weld, by a literal simulation of the weld rule (tolerance
# min(0.001, 1e-5 * bounding-box diagonal); keys round(|v| / t) mod 2^32; within a key, old
# index order, buckets over 12 entries by x rounded down to float32; a vertex closer than t to
# an earlier representative joins it).
#   python3 tests/stl/derive_corpus_counts.py [FILE...]
# Without files it reads the repository's corpus (tests/data/stl) and the shared corpus in the
# folder TRIGLANCE_SHARED_CORPUS names, when it names one (as for the corpus sweeps); a name
# found in both is read once.
import struct, re, math, sys, os
num = re.compile(rb'^[ \t\n\v\f\r]*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)')
def atof(tok):
    m = num.match(tok)
    return float(m.group(1)) if m else 0.0
def binary_images(data):
    # (offset of the records, records, count field) of each image along the chain. A count of
    # 0 or less in the first header with a whole number of records after it means the writer
    # could not go back to fill it in: the records there are read.
    off, size = 0, len(data)
    while size - off >= 84:
        n = struct.unpack_from('<i', data, off + 80)[0]
        rest = size - off - 84
        if n > 0: m = min(n, rest // 50)
        elif off == 0 and rest % 50 == 0: m = rest // 50
        else: m = 0
        yield off + 84, m, n
        off += 84 + 50 * m
def is_ascii(data):
    head = data[:80]
    solid = head[:5] in (b'solid', b'SOLID')
    h = head[3:] if head.startswith(b'\xef\xbb\xbf') else head
    h = h.lstrip(b' \t\n\v\f\r')
    solid = solid or h[:5].lower() == b'solid'
    if not solid: return False
    # Binary only when every image fits and one has records under a count a text could not
    # hold: positive, or zero (four NUL bytes).
    anyrec = False
    for off, m, n in binary_images(data):
        if n > 0 and m < n: return True
        anyrec |= m > 0 and n >= 0
    return not anyrec
def binary_tris(data):
    for off, m, n in binary_images(data):
        for i in range(m):
            f = struct.unpack_from('<12f', data, off + 50 * i)
            yield f[3:6], f[6:9], f[9:12]
def ascii_tris(data):
    # A facet counts only with three vertex lines of its own since the previous endfacet.
    text = data.replace(b'\r\n', b'\n').replace(b'\r', b'\n')
    own = {}; k = 0
    for line in text.split(b'\n'):
        line = line.split(b'\0')[0].split(b'//')[0]
        toks = [t for t in re.split(rb'[ \t\r\v\f,]+', line) if t]
        if not toks: continue
        kw = toks[0].lower()
        if kw == b'vertex':
            if k < 3:
                v = [atof(t) for t in toks[1:4]] + [0.0]*3
                own[k] = tuple(v[:3]); k += 1
        elif kw in (b'outer', b'endloop'): k = 0
        elif kw == b'endfacet':
            if len(own) == 3: yield own[0], own[1], own[2]
            own = {}; k = 0
def sub(a,b): return (a[0]-b[0],a[1]-b[1],a[2]-b[2])
def cross(a,b): return (a[1]*b[2]-a[2]*b[1], a[2]*b[0]-a[0]*b[2], a[0]*b[1]-a[1]*b[0])
def norm(a): return math.sqrt(a[0]*a[0]+a[1]*a[1]+a[2]*a[2])
def spans_area(t):
    # |w| above 1e-13, or, for corners within 1 of the origin in every coordinate, above
    # 1e-13 times the square of their largest coordinate.
    w = norm(cross(sub(t[1],t[0]), sub(t[2],t[0])))
    m = max(abs(c) for p in t for c in p)
    return w > 1e-13 * min(1.0, m * m)
def fdown(x):
    f = struct.unpack('<f', struct.pack('<f', x))[0] if abs(x) < 3.4e38 else x
    if f > x:
        b = struct.unpack('<I', struct.pack('<f', f))[0]
        b = b - 1 if f > 0 else (b + 1 if f < 0 else 0x80000001)
        f = struct.unpack('<f', struct.pack('<I', b))[0]
    return f
def simulate(path):
    data = open(path,'rb').read()
    asc = is_ascii(data)
    tris = []
    for t in (ascii_tris(data) if asc else binary_tris(data)):
        if not all(math.isfinite(c) for p in t for c in p): continue
        if not spans_area(t): continue
        tris.append(t)
    V = [p for t in tris for p in t]
    if len(V) <= 3: return asc, len(tris), len(tris), len(V)
    lo=[min(p[i] for p in V) for i in range(3)]; hi=[max(p[i] for p in V) for i in range(3)]
    tol = min(0.001, 1e-5*norm(sub(hi,lo)))
    keys = [int(math.floor(norm(p)/tol+0.5)) & 0xffffffff for p in V]
    order = sorted(range(len(V)), key=lambda i: (keys[i], i))
    rep = list(range(len(V)))
    s = 0
    while s < len(order):
        e = s
        while e < len(order) and keys[order[e]] == keys[order[s]]: e += 1
        run = order[s:e]
        if len(run) > 12: run.sort(key=lambda i: (fdown(V[i][0]), i))
        for p, a in enumerate(run):
            if rep[a] != a: continue
            for b in run[p+1:]:
                if norm(sub(V[a], V[b])) < tol: rep[b] = a
        s = e
    kept = sum(1 for f in range(len(tris)) if len({rep[3*f], rep[3*f+1], rep[3*f+2]}) == 3)
    return asc, len(tris), kept, sum(1 for i in range(len(V)) if rep[i]==i)
def default_paths():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
    paths = {}
    for d in (os.path.join(root, 'tests', 'data', 'stl'), os.environ.get('TRIGLANCE_SHARED_CORPUS', '')):
        if d and os.path.isdir(d):
            for f in os.listdir(d):
                if f.lower().endswith('.stl'):
                    paths.setdefault(f, os.path.join(d, f))
    return list(paths.values())
for path in sorted(sys.argv[1:] or default_paths(), key=os.path.basename):
    asc, read, kept, verts = simulate(path)
    print(f"{os.path.basename(path)}\t{'ascii' if asc else 'binary'}\tread={read}\twelded={kept}\tvertices={verts}")
