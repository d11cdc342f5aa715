#!/usr/bin/env python3
"""Helpers of stream_end_to_end.sh (standard library only):
    stream_e2e.py picture PATH               write the 64 x 48 test picture as a PNG
    stream_e2e.py origin WINDOW_ID           print the view's screen rectangle: X Y W H
    stream_e2e.py shows SHOT.png X Y W       exit 0 when the screenshot shows the test picture
                                             at (X, Y), black beyond it in a view W wide
    stream_e2e.py send SOCKET MODE           raw frames: stall, overlong or midstream; each
                                             starts a stream, breaks it, then checks that the
                                             view still answers another sender
"""
import socket
import struct
import subprocess
import sys
import time
import zlib

WIDTH, HEIGHT = 64, 48
TIMEOUT = 20.0


def pixel(x, y):
    return (40 + 3 * x, 30 + 4 * y, 200 - 2 * x)


def rows():
    return [bytes(c for x in range(WIDTH) for c in pixel(x, y)) for y in range(HEIGHT)]


def write_png(path):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows())
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw)))
        out.write(chunk(b"IEND", b""))


def view_rectangle(window):
    """The largest window below the top level (the GL view is a native window of its own);
    the top level itself when it has none."""
    text = subprocess.run(["xwininfo", "-tree", "-id", window], check=True,
                          capture_output=True, text=True).stdout
    best = None
    for line in text.splitlines():
        line = line.strip()
        if not line.startswith("0x"):
            continue
        fields = line.split()
        size, absolute = fields[-2], fields[-1]
        w, rest = size.split("x", 1)
        h = rest.split("+")[0].split("-")[0]
        x, y = absolute.replace("-", "+-").split("+")[1:3]
        area = int(w) * int(h)
        if best is None or area > best[0]:
            best = (area, int(x), int(y), int(w), int(h))
    if best is None or best[0] <= 1:
        info = subprocess.run(["xwininfo", "-id", window], check=True, capture_output=True,
                              text=True).stdout
        value = {k.strip(): v.strip() for k, _, v in
                 (l.partition(":") for l in info.splitlines() if ":" in l)}
        return (int(value["Absolute upper-left X"]), int(value["Absolute upper-left Y"]),
                int(value["Width"]), int(value["Height"]))
    return best[1:]


def shows(shot, x, y, view_width):
    size = subprocess.run(["identify", "-format", "%w %h", shot], check=True,
                          capture_output=True, text=True).stdout.split()
    width = int(size[0])
    data = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    wrong = 0
    for j, row in enumerate(rows()):
        start = ((y + j) * width + x) * 3
        if data[start:start + WIDTH * 3] != row:
            wrong += 1
    # The buffer is as wide as the view rounded down to 4 pixels; past the picture it is black.
    black = 0
    beyond = min(4, view_width // 4 * 4 - WIDTH)
    for j in range(HEIGHT):
        start = ((y + j) * width + x + WIDTH) * 3
        if data[start:start + beyond * 3] != bytes(beyond * 3):
            black += 1
    if wrong or black:
        print(f"at ({x}, {y}): {wrong} of {HEIGHT} picture rows differ, "
              f"{black} rows not black beyond the picture")
        return 1
    return 0


def frame(code, payload=b""):
    return struct.pack("<QI", code, len(payload)) + payload


def answered(connection):
    got = b""
    while len(got) < 8:
        more = connection.recv(8 - len(got))
        if not more:
            return False
        got += more
    return got == bytes(8)


def connect(path):
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.settimeout(TIMEOUT)
    connection.connect(path)
    return connection


def still_answers(path):
    with connect(path) as other:
        other.sendall(frame(9999))
        return answered(other)


def send(path, mode):
    picture = struct.pack("<II", WIDTH, HEIGHT) + b"".join(rows())
    broken = connect(path)
    broken.sendall(frame(10000, picture))
    if not answered(broken):
        sys.exit("the start code was not answered")
    if mode == "stall":
        # Says 100 bytes, brings 10 and waits: the window must go on serving others.
        broken.sendall(struct.pack("<QI", 20000, 100) + bytes(10))
        if not still_answers(path):
            sys.exit("a stalled sender blocked the view")
        broken.close()
    elif mode == "overlong":
        broken.sendall(struct.pack("<QI", 20000, 0xFFFFFFFF))
        if broken.recv(8) != b"":
            sys.exit("the view answered an over-long frame")
        broken.close()
    elif mode == "midstream":
        for r in range(10):
            broken.sendall(frame(20000 + r))
            if not answered(broken):
                sys.exit(f"row {r} was not answered")
        broken.close()
    else:
        sys.exit(f"unknown mode {mode}")
    # Give the view its turn at the closed connection before asking again.
    deadline = time.monotonic() + TIMEOUT
    while not still_answers(path):
        if time.monotonic() > deadline:
            sys.exit("the view stopped answering")
    return 0


def main():
    command = sys.argv[1]
    if command == "picture":
        write_png(sys.argv[2])
        return 0
    if command == "origin":
        print(*view_rectangle(sys.argv[2]))
        return 0
    if command == "shows":
        return shows(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    if command == "send":
        return send(sys.argv[2], sys.argv[3])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
