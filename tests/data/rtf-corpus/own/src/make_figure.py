#!/usr/bin/env python3
"""Writes figure.png: a 96x64 picture of three coloured bars on white (no imaging library needed)."""
import struct, zlib

W, H = 96, 64
bars = [(8, 40, (192, 0, 0)), (36, 22, (0, 112, 192)), (64, 52, (0, 176, 80))]
rows = []
for y in range(H):
    row = bytearray([0])  # filter: none
    for x in range(W):
        px = (255, 255, 255)
        for left, height, colour in bars:
            if left <= x < left + 24 and y >= H - height:
                px = colour
        if y == H - 1 or x == 0:
            px = (0, 0, 0)  # axes
        row += bytes(px)
    rows.append(bytes(row))

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open("figure.png", "wb").write(png)
