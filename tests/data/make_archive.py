#!/usr/bin/env python3
"""Builds and decodes catalogue archives from the byte layout alone.

Independent of the program's own reader and writer, so that tests can show
that both speak the format and not just each other.

  make_archive.py build OUT [NAME PATH SOURCE]...
      Archive holding each SOURCE file as an entry NAME with path PATH.
  make_archive.py decode ARCHIVE OUTDIR
      Checks every length and digest, writes entry i to OUTDIR/i.bin and
      prints one line per entry: index, name, path, offset, size, digest.
  make_archive.py bomb OUT MIB [toc]
      One entry (or, with "toc", the table itself) that inflates to MIB
      mebibytes of zeros, with the digest of the full content.

Layout: "ZAR\\0", three 32-bit words 1 0 0, 64-bit TocPackedSize, MD5 of the
table; the table as one zlib stream (entries: name\\0 path\\0 offset size
md5); then one zlib stream per entry. Little-endian throughout.
"""

import hashlib
import os
import struct
import sys
import zlib

HEADER = struct.Struct("<4sIIIq16s")
NUMBERS = struct.Struct("<qq16s")


def pack(data):
    # An empty input is stored as nothing at all, not as an empty stream.
    return zlib.compress(data) if data else b""


def header(toc_packed, toc):
    return HEADER.pack(b"ZAR\0", 1, 0, 0, len(toc_packed),
                       hashlib.md5(toc).digest())


def build(out, triples):
    toc = b""
    area = b""
    for name, path, source in triples:
        with open(source, "rb") as f:
            content = f.read()
        packed = pack(content)
        toc += name.encode() + b"\0" + path.encode() + b"\0"
        toc += NUMBERS.pack(len(area), len(packed),
                            hashlib.md5(content).digest())
        area += packed
    toc_packed = pack(toc)
    with open(out, "wb") as f:
        f.write(header(toc_packed, toc) + toc_packed + area)


def fail(message):
    print("decode: " + message, file=sys.stderr)
    sys.exit(1)


def inflate(data):
    if not data:
        return b""
    d = zlib.decompressobj()
    out = d.decompress(data)
    if not d.eof or d.unused_data:
        fail("zlib stream is incomplete or has trailing bytes")
    return out


def decode(archive, outdir):
    with open(archive, "rb") as f:
        data = f.read()
    if len(data) < HEADER.size:
        fail("shorter than the header")
    sig, a, b, c, toc_size, toc_digest = HEADER.unpack_from(data)
    if sig != b"ZAR\0" or (a, b, c) != (1, 0, 0):
        fail("bad signature or header words")
    toc = inflate(data[HEADER.size:HEADER.size + toc_size])
    if hashlib.md5(toc).digest() != toc_digest:
        fail("table digest differs")
    area = data[HEADER.size + toc_size:]
    pos = 0
    expected_offset = 0
    index = 0
    while pos < len(toc):
        name_end = toc.index(b"\0", pos)
        path_end = toc.index(b"\0", name_end + 1)
        offset, size, digest = NUMBERS.unpack_from(toc, path_end + 1)
        if offset != expected_offset:
            fail("entry %d is not back to back with the one before" % index)
        content = inflate(area[offset:offset + size])
        if hashlib.md5(content).digest() != digest:
            fail("digest of entry %d differs" % index)
        with open(os.path.join(outdir, "%d.bin" % index), "wb") as f:
            f.write(content)
        print(index, toc[pos:name_end].decode("latin-1"),
              toc[name_end + 1:path_end].decode("latin-1"), offset, size,
              digest.hex())
        expected_offset = offset + size
        pos = path_end + 1 + NUMBERS.size
        index += 1
    if expected_offset != len(area):
        fail("data area has %d bytes, entries use %d" %
             (len(area), expected_offset))


def bomb(out, mib, in_toc):
    compressor = zlib.compressobj()
    md5 = hashlib.md5()
    block = bytes(1 << 20)
    packed = b""
    for _ in range(mib):
        packed += compressor.compress(block)
        md5.update(block)
    packed += compressor.flush()
    if in_toc:
        toc_packed = packed
        head = HEADER.pack(b"ZAR\0", 1, 0, 0, len(packed), md5.digest())
        area = b""
    else:
        toc = b"temp\0/\0" + NUMBERS.pack(0, len(packed), md5.digest())
        toc_packed = pack(toc)
        head = header(toc_packed, toc)
        area = packed
    with open(out, "wb") as f:
        f.write(head + toc_packed + area)


def main(argv):
    if len(argv) >= 2 and argv[0] == "build" and len(argv) % 3 == 2:
        build(argv[1], [argv[i:i + 3] for i in range(2, len(argv), 3)])
    elif len(argv) == 3 and argv[0] == "decode":
        decode(argv[1], argv[2])
    elif len(argv) in (3, 4) and argv[0] == "bomb":
        bomb(argv[1], int(argv[2]), len(argv) == 4 and argv[3] == "toc")
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
