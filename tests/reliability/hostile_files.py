#!/usr/bin/env python3
# Writes small files that cost a careless decoder much more than their size: WAVs at very low
# sample rates (the converted sound grows with 44100 / rate), progressive JPEGs of flat grey
# whose AC scan is repeated, and MP3s behind a large ID3v2 tag (one text frame filling it).
#   hostile_files.py wav RATE BYTES PATH            8-bit mono silence, BYTES of samples
#   hostile_files.py jpeg WIDTH HEIGHT COMPONENTS SCANS PATH
#                                                   SCANS AC scans after the DC scan
#   hostile_files.py id3 TAG_BYTES MP3 PATH         the MP3 behind a tag of TAG_BYTES
import struct
import sys


def wav(rate, size, path):
    fmt = struct.pack('<HHIIHH', 1, 1, rate, rate, 1, 8)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 36 + size) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt)
        f.write(b'data' + struct.pack('<I', size))
        f.write(b'\x80' * size)


class Bits:
    """Entropy-coded bytes: most significant bit first, 0xFF stuffed with 0x00, padded with 1s."""

    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, value, length):
        self.value = (self.value << length) | value
        self.count += length
        while self.count >= 8:
            self.count -= 8
            byte = (self.value >> self.count) & 0xff
            self.out.append(byte)
            if byte == 0xff:
                self.out.append(0)
        self.value &= (1 << self.count) - 1

    def bytes(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)
        return bytes(self.out)


def segment(marker, body):
    return bytes([0xff, marker]) + struct.pack('>H', len(body) + 2) + body


def jpeg(width, height, components, scans, path):
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    out = bytearray(b'\xff\xd8')
    out += segment(0xdb, bytes([0]) + bytes([1] * 64))
    out += segment(0xc2, struct.pack('>BHHB', 8, height, width, components) +
                   b''.join(bytes([i + 1, 0x11, 0]) for i in range(components)))
    # DC: one code, '0', for a difference of 0: every block stays mid-grey.
    out += segment(0xc4, bytes([0x00, 1] + [0] * 15 + [0]))
    # AC: fifteen 4-bit codes, for the end-of-band runs EOB0 .. EOB14.
    out += segment(0xc4, bytes([0x10, 0, 0, 0, 15] + [0] * 12) + bytes(r << 4 for r in range(15)))
    dc = Bits()
    for _ in range(blocks * components):
        dc.put(0, 1)
    out += segment(0xda, bytes([components]) + b''.join(bytes([i + 1, 0]) for i in range(components)) +
                   bytes([0, 0, 0])) + dc.bytes()
    # One AC scan of the first component: every block empty, in runs of at most 32767.
    ac = Bits()
    left = blocks
    while left:
        run = min(left, 32767)
        r = run.bit_length() - 1
        ac.put(r, 4)
        if r:
            ac.put(run - (1 << r), r)
        left -= run
    scan = segment(0xda, bytes([1, 1, 0, 1, 63, 0])) + ac.bytes()
    out += scan * scans
    out += b'\xff\xd9'
    with open(path, 'wb') as f:
        f.write(out)


def synchsafe(n):
    return bytes((n >> s) & 0x7f for s in (21, 14, 7, 0))


def id3(size, mp3, path):
    # ID3v2.4 with one user text frame (UTF-8, empty description) as large as the tag allows.
    value = size - 10 - 2
    with open(mp3, 'rb') as f:
        sound = f.read()
    with open(path, 'wb') as f:
        f.write(b'ID3\x04\x00\x00' + synchsafe(size))
        f.write(b'TXXX' + synchsafe(value + 2) + b'\x00\x00' + b'\x03\x00')
        f.write(b'a' * value)
        f.write(sound)


if __name__ == '__main__':
    kind, args = sys.argv[1], sys.argv[2:]
    if kind == 'wav':
        wav(int(args[0]), int(args[1]), args[2])
    elif kind == 'jpeg':
        jpeg(int(args[0]), int(args[1]), int(args[2]), int(args[3]), args[4])
    elif kind == 'id3':
        id3(int(args[0]), args[1], args[2])
    else:
        sys.exit('usage: hostile_files.py wav|jpeg|id3 ...')
