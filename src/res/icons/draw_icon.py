#!/usr/bin/env python3
"""Draws the application icon (a globe with a download arrow) as PNG files of 16, 32, 48, 64 and
128 pixels, and as a scalable picture of the same shapes.

Run it to regenerate qelvari-SIZE.png and qelvari.svg; it needs nothing beyond Python itself."""
import math
import struct
import zlib

SUPERSAMPLE = 6


def in_arrow(x, y):
    shaft = 0.69 <= x <= 0.85 and 0.50 <= y <= 0.74
    # Head: a triangle with its base at y=0.70 from x=0.58 to 0.96, its tip at (0.77, 0.97).
    if 0.70 <= y <= 0.97:
        half = 0.19 * (0.97 - y) / 0.27
        head = abs(x - 0.77) <= half
    else:
        head = False
    return shaft or head


def in_arrow_halo(x, y):
    d = 0.06
    return any(in_arrow(x + d * math.cos(a), y + d * math.sin(a))
               for a in [i * math.pi / 8 for i in range(16)]) or in_arrow(x, y)


def sample(x, y):
    """Colour (r, g, b, a) of the point (x, y) in the unit square, or None when transparent."""
    if in_arrow(x, y):
        return (240, 138, 0, 255)
    if in_arrow_halo(x, y):
        return (255, 255, 255, 255)
    cx, cy, r = 0.44, 0.44, 0.40
    dx, dy = x - cx, y - cy
    dist = math.hypot(dx, dy)
    if dist > r:
        return None
    if dist > r - 0.06:
        return (20, 60, 130, 255)
    line = 0.035
    grid = (abs(dy) < line or abs(dx) < line
            or abs(math.hypot(dx / 0.55, dy) - r) < line * 1.6
            or abs(abs(dy) - r * 0.5) < line)
    if grid:
        return (170, 210, 255, 255)
    shade = 1.0 - 0.35 * (dx + dy + 2 * r) / (4 * r)
    return (int(40 * shade), int(120 * shade), int(230 * shade), 255)


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px + (sx + 0.5) / SUPERSAMPLE) / size
                    y = (py + (sy + 0.5) / SUPERSAMPLE) / size
                    c = sample(x, y)
                    if c:
                        acc[0] += c[0] * c[3]
                        acc[1] += c[1] * c[3]
                        acc[2] += c[2] * c[3]
                        acc[3] += c[3]
            n = SUPERSAMPLE * SUPERSAMPLE
            alpha = acc[3] / n
            if acc[3]:
                row += bytes([acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], int(alpha)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def arrow_path():
    """The arrow's outline in a 100-unit square: the shaft, then the head."""
    points = [(69, 50), (85, 50), (85, 70), (96, 70), (77, 97), (58, 70), (69, 70)]
    return "M" + " L".join(f"{x},{y}" for x, y in points) + " Z"


def svg():
    """The same shapes as sample(), in a 100-unit square."""
    grid = "#aad2ff"
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 100 100">
  <defs>
    <linearGradient id="shade" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#2878e6"/>
      <stop offset="1" stop-color="#1a4e96"/>
    </linearGradient>
    <clipPath id="globe"><circle cx="44" cy="44" r="34"/></clipPath>
  </defs>
  <circle cx="44" cy="44" r="37" fill="#143c82"/>
  <circle cx="44" cy="44" r="34" fill="url(#shade)"/>
  <g clip-path="url(#globe)" stroke="{grid}" stroke-width="3.5" fill="none">
    <line x1="4" y1="44" x2="84" y2="44"/>
    <line x1="44" y1="4" x2="44" y2="84"/>
    <line x1="4" y1="24" x2="84" y2="24"/>
    <line x1="4" y1="64" x2="84" y2="64"/>
    <ellipse cx="44" cy="44" rx="22" ry="40" stroke-width="5.6"/>
  </g>
  <path d="{arrow_path()}" fill="#f08a00" stroke="#ffffff" stroke-width="12"
        stroke-linejoin="round" paint-order="stroke"/>
</svg>
"""


for side in (16, 32, 48, 64, 128):
    with open(f"qelvari-{side}.png", "wb") as out:
        out.write(png(side, render(side)))
with open("qelvari.svg", "w", encoding="utf-8") as out:
    out.write(svg())
