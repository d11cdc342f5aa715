#!/usr/bin/env python3
"""Draws the viewer's icons as XPM files (compiled into the program).

    python3 tools/make_icons.py            writes res/icons/*.xpm

triglance.xpm: 32 x 32 application icon, a triangle facet split into three shaded
parts as a lit pyramid seen from above. properties_wnd.xpm: 16 x 16 icon of the
parameter pane, a small list of properties. pane_open.xpm, pane_copy.xpm,
pane_bmp.xpm, pane_preview.xpm: 16 x 16 buttons of the pane's toolbar (an open
folder, two pages, a picture, a circular arrow).
"""
import math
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


def blank():
    return [[" "] * 16 for _ in range(16)]


def rect(grid, x0, y0, x1, y1, fill, outline="o"):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            grid[y][x] = outline if edge else fill


def rows_of(grid):
    return ["".join(row) for row in grid]


def open_icon():
    # The folder's back with its tab, and the opened front leaning towards the viewer.
    g = blank()
    rect(g, 0, 3, 12, 13, "b")
    for x in range(1, 5):
        g[2][x] = "o"
    for y in range(7, 14):
        shift = (y - 7) // 2
        first, last = 3 - shift, 15 - shift
        for x in range(first, last + 1):
            edge = y in (7, 13) or x in (first, last)
            g[y][x] = "o" if edge else "f"
    write_xpm("pane_open", rows_of(g),
              {" ": "None", "o": "#7A5A12", "b": "#D9A521", "f": "#F7D774"})


def copy_icon():
    g = blank()
    for x0, y0 in ((1, 1), (6, 5)):
        rect(g, x0, y0, x0 + 8, y0 + 10, "w")
        for y in range(y0 + 2, y0 + 10, 2):
            for x in range(x0 + 2, x0 + 7):
                g[y][x] = "g"
    write_xpm("pane_copy", rows_of(g),
              {" ": "None", "o": "#3C3C3C", "w": "#FFFFFF", "g": "#7F9DC4"})


def bmp_icon():
    # A framed picture: sky, a sun and a green hill.
    g = blank()
    rect(g, 0, 2, 15, 13, "s")
    for y in range(3, 13):
        for x in range(1, 15):
            if math.hypot(x - 10.5, y - 5.5) < 1.8:
                g[y][x] = "u"
            elif y > 12 - 3.5 * math.exp(-((x - 5.0) / 4.0) ** 2) - 0.5:
                g[y][x] = "h"
    write_xpm("pane_bmp", rows_of(g),
              {" ": "None", "o": "#3C3C3C", "s": "#9FD0F5", "u": "#F2C230", "h": "#3E9B45"})


def preview_icon():
    # A ring turning clockwise, open at the top right, its head at the top.
    g = blank()
    cx, cy = 8.0, 8.5
    for y in range(16):
        for x in range(16):
            dx, dy = x + 0.5 - cx, cy - (y + 0.5)
            angle = math.degrees(math.atan2(dy, dx)) % 360
            if 3.5 <= math.hypot(dx, dy) <= 5.9 and not 10 <= angle <= 80:
                g[y][x] = "a"
            if inside((x + 0.5, y + 0.5), (8.6, 0.4), (8.6, 7.6), (13.2, 4.0)):
                g[y][x] = "a"
    write_xpm("pane_preview", rows_of(g), {" ": "None", "a": "#2E8B3E"})


if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    app_icon()
    pane_icon()
    open_icon()
    copy_icon()
    bmp_icon()
    preview_icon()
