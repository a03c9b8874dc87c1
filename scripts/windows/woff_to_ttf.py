#!/usr/bin/env python3
"""Unpacks a WOFF (1.0) font into the TrueType/OpenType file it wraps.

Windows' font loader (GDI), which Qt uses there, reads TrueType and OpenType
but not WOFF; on Linux FreeType reads the WOFF files as they are. The Windows
package therefore carries each Poppins weight as a .ttf beside the name the
program looks for.

    woff_to_ttf.py IN.woff OUT.ttf
"""
import struct
import sys
import zlib


def unpack(data: bytes) -> bytes:
    if len(data) < 44 or data[:4] != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")
    flavor, length, num_tables = struct.unpack(">IIH", data[4:14])
    if length != len(data):
        raise ValueError("the file's length does not match its header")
    tables = []
    for i in range(num_tables):
        at = 44 + 20 * i
        tag, offset, comp_length, orig_length, checksum = struct.unpack(">4sIIII", data[at:at + 20])
        if offset + comp_length > len(data):
            raise ValueError("a table lies outside the file")
        raw = data[offset:offset + comp_length]
        table = zlib.decompress(raw) if comp_length < orig_length else raw
        if len(table) != orig_length:
            raise ValueError("table %r unpacks to the wrong length" % tag)
        tables.append((tag, checksum, table))

    # The sfnt header: its search fields from the number of tables.
    entry_selector = max(num_tables.bit_length() - 1, 0)
    search_range = (1 << entry_selector) * 16
    out = bytearray(struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector,
                                num_tables * 16 - search_range))
    offset = 12 + 16 * num_tables
    body = bytearray()
    for tag, checksum, table in sorted(tables, key=lambda t: t[0]):
        out += struct.pack(">4sIII", tag, checksum, offset + len(body), len(table))
        body += table
        body += b"\0" * (-len(table) % 4)
    return bytes(out + body)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        font = unpack(data)
    except (ValueError, zlib.error, struct.error) as e:
        print("%s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    with open(sys.argv[2], "wb") as f:
        f.write(font)
    return 0


if __name__ == "__main__":
    sys.exit(main())
