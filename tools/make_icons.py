#!/usr/bin/env python3
"""Draws the viewer's icons as XPM files (compiled into the program).

    python3 tools/make_icons.py            writes res/icons/*.xpm

triglance.xpm: 32 x 32 application icon, a triangle facet split into three shaded
parts as a lit pyramid seen from above. properties_wnd.xpm: 16 x 16 icon of the
parameter pane, a small list of properties.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "icons")


def inside(p, a, b, c):
    def s(p1, p2, p3):
        return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
    d1, d2, d3 = s(p, a, b), s(p, b, c), s(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def write_xpm(name, pixels, palette):
    h, w = len(pixels), len(pixels[0])
    lines = ['/* XPM */', 'static const char* const %s_xpm[] = {' % name,
             '"%d %d %d 1",' % (w, h, len(palette))]
    for key, colour in palette.items():
        lines.append('"%s c %s",' % (key, colour))
    for i, row in enumerate(pixels):
        lines.append('"%s"%s' % (row, "," if i + 1 < h else ""))
    lines.append('};')
    with open(os.path.join(ROOT, name + ".xpm"), "w") as f:
        f.write("\n".join(lines) + "\n")


def app_icon():
    size = 32
    apex, left, right = (15.5, 2.0), (1.0, 29.0), (30.0, 29.0)
    centre = (15.5, 20.0)
    rows = []
    for y in range(size):
        row = ""
        for x in range(size):
            p = (x + 0.5, y + 0.5)
            if not inside(p, apex, left, right):
                row += " "
            elif inside(p, apex, left, centre):
                row += "a"
            elif inside(p, apex, right, centre):
                row += "b"
            else:
                row += "c"
        rows.append(row)
    # A dark rim on the outermost pixels of the triangle.
    out = []
    for y in range(size):
        row = list(rows[y])
        for x in range(size):
            if row[x] == " ":
                continue
            edge = any(
                not (0 <= x + dx < size and 0 <= y + dy < size) or rows[y + dy][x + dx] == " "
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge:
                row[x] = "o"
        out.append("".join(row))
    write_xpm("triglance", out, {" ": "None", "a": "#A9C8F0", "b": "#5B8FD6",
                                  "c": "#2F5E9E", "o": "#1B3556"})


def pane_icon():
    rows = []
    for y in range(16):
        row = ""
        for x in range(16):
            line = y in (3, 4, 7, 8, 11, 12)
            if line and 1 <= x <= 3:
                row += "b"
            elif line and 5 <= x <= 14:
                row += "g"
            else:
                row += " "
        rows.append(row)
    write_xpm("properties_wnd", rows, {" ": "None", "b": "#2F5E9E", "g": "#6E6E6E"})


if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    app_icon()
    pane_icon()
