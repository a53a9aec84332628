#!/usr/bin/env python3
"""Rewrites a PNG of 8-bit RGB and at most 16 colours as an indexed PNG of
4 bits a pixel, which is about half the size: the page carries the cover's
picture for ?poster inside itself, and every byte of it is sent to every
visitor.
    IndexedPng.py IN.png OUT.png"""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        (length,) = struct.unpack('>I', data[at:at + 4])
        yield data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def rgb_rows(data):
    """The rows of an 8-bit RGB PNG without interlacing, unfiltered."""
    compressed = b''
    for kind, body in chunks(data):
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if (depth, colour, interlace) != (8, 2, 0):
                sys.exit('IndexedPng.py: only 8-bit RGB without interlacing is read')
        elif kind == b'IDAT':
            compressed += body
    raw, stride, rows, above, at = zlib.decompress(compressed), width * 3, [], bytearray(width * 3), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            corner = above[x - 3] if x >= 3 else 0
            guess = (0, left, above[x], (left + above[x]) // 2, paeth(left, above[x], corner))[kind]
            line[x] = (line[x] + guess) & 0xFF
        rows.append(bytes(line))
        above = line
    return width, height, rows


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))


def main():
    width, height, rows = rgb_rows(open(sys.argv[1], 'rb').read())
    palette, packed = {}, b''
    for line in rows:
        index = [palette.setdefault(line[x:x + 3], len(palette)) for x in range(0, width * 3, 3)] + [0]
        packed += b'\0' + bytes((index[x] << 4) | index[x + 1] for x in range(0, width, 2))
    if len(palette) > 16:
        sys.exit(f'IndexedPng.py: {len(palette)} colours, more than 16')
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 4, 3, 0, 0, 0)) +
           chunk(b'PLTE', b''.join(sorted(palette, key=palette.get))) +
           chunk(b'IDAT', zlib.compress(packed, 9)) + chunk(b'IEND', b''))
    open(sys.argv[2], 'wb').write(png)


main()
