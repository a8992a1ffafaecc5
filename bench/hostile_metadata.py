#!/usr/bin/env python3
"""hostile_metadata.py DIR: writes into DIR files whose metadata is built to
cost a careless reader memory, time or stack, each around a real 8x8 picture so
that a batch can open it:

  xmp-deep-exif.jpg     tag 02BC of the Exif IFD0 points past its APP1 segment
                        at a packet of 200,000 nested elements after the image
  xmp-deep-app1.jpg     an XMP APP1 segment nested as deep as 64 KB allows
  xmp-deep.tif          the 200,000-deep packet as a TIFF's own tag 02BC
  ifd-shorts.jpg        100 Exif entries of 500,000 SHORTs each over the same
                        1 MB behind the image
  ifd-shorts-inside.jpg 100 Exif entries of 30,000 SHORTs over the same bytes
                        inside the APP1 segment
  ifd-shorts.tif        100 entries of 500,000 SHORTs over the same 1 MB
  app13-run.jpg         APP13 segments whose joined resources claim 2 GB
"""

import os
import struct
import subprocess
import sys
import tempfile


def small_jpeg():
    """An 8x8 JPEG from cjpeg: start of image, then its own segments and scan."""
    ppm = b"P6 8 8 255\n" + bytes((x * 30) % 256 for x in range(8 * 8 * 3))
    with tempfile.NamedTemporaryFile(suffix=".ppm") as f:
        f.write(ppm)
        f.flush()
        return subprocess.run(["cjpeg", "-quality", "90", f.name], check=True, capture_output=True).stdout


def segment(marker, content):
    assert len(content) <= 65533
    return bytes([0xFF, marker]) + struct.pack(">H", len(content) + 2) + content


def with_segments(segments, trailer=b""):
    jpeg = small_jpeg()
    return jpeg[:2] + b"".join(segments) + jpeg[2:] + trailer


def nested(depth):
    return b"<a>" * depth + b"</a>" * depth


def ifd(entries, next_ifd=0):
    """Big-endian IFD: entries are (tag, type, count, 4-byte field)."""
    out = struct.pack(">H", len(entries))
    for tag, kind, count, field in sorted(entries):
        out += struct.pack(">HHI", tag, kind, count) + field
    return out + struct.pack(">I", next_ifd)


def exif_app1(entries):
    return segment(0xE1, b"Exif\0\0" + b"MM\0\x2a" + struct.pack(">I", 8) + ifd(entries))


def exif_pointing_behind(entries_for):
    """An Exif APP1 whose entries point at data appended after the image; the
    offset is relative to the TIFF header in the APP1 segment."""
    probe = with_segments([exif_app1(entries_for(0))])
    header_at = probe.index(b"Exif\0\0") + 6
    behind = len(probe) - header_at
    return [exif_app1(entries_for(behind))]


def tiff(extra_entries, data):
    """A 1x1 grey TIFF whose IFD0 also holds `extra_entries`, with `data` behind it."""
    count = 8 + len(extra_entries)
    ifd_size = 2 + 12 * count + 4
    pixel_at = 8 + ifd_size
    data_at = pixel_at + 2
    base = [
        (0x0100, 3, 1, struct.pack(">HH", 1, 0)),
        (0x0101, 3, 1, struct.pack(">HH", 1, 0)),
        (0x0102, 3, 1, struct.pack(">HH", 8, 0)),
        (0x0103, 3, 1, struct.pack(">HH", 1, 0)),
        (0x0106, 3, 1, struct.pack(">HH", 1, 0)),
        (0x0111, 4, 1, struct.pack(">I", pixel_at)),
        (0x0116, 4, 1, struct.pack(">I", 1)),
        (0x0117, 4, 1, struct.pack(">I", 1)),
    ]
    entries = base + [(tag, kind, n, struct.pack(">I", data_at)) for tag, kind, n in extra_entries]
    return b"MM\0\x2a" + struct.pack(">I", 8) + ifd(entries) + b"\x80\0" + data


def photoshop_run():
    # One resource claiming 2 GB, then the run cut over 16 segments.
    run = b"8BIM\x04\x04\0\0" + struct.pack(">I", 0x7FFFFFF0) + b"\x1c\x02\x50\x00\x04Jane" * 60000
    room = 65533 - 14
    return [segment(0xED, b"Photoshop 3.0\0" + run[i:i + room]) for i in range(0, len(run), room)]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    deep = nested(200000)
    megabyte = b"\x01" * 1000000
    files = {
        "xmp-deep-exif.jpg": with_segments(
            exif_pointing_behind(lambda at: [(0x02BC, 7, len(deep), struct.pack(">I", at))]), deep),
        "xmp-deep-app1.jpg": with_segments(
            [segment(0xE1, b"http://ns.adobe.com/xap/1.0/\0" + nested((65533 - 29) // 7))]),
        "xmp-deep.tif": tiff([(0x02BC, 1, len(deep))], deep),
        "ifd-shorts.jpg": with_segments(
            exif_pointing_behind(lambda at: [(0xC000 + i, 3, 500000, struct.pack(">I", at)) for i in range(100)]),
            megabyte),
        "ifd-shorts-inside.jpg": with_segments(
            [segment(0xE1, b"Exif\0\0MM\0\x2a" + struct.pack(">I", 8)
                     + ifd([(0xC000 + i, 3, 30000, struct.pack(">I", 8 + 2 + 1200 + 4)) for i in range(100)])
                     + b"\x02" * 60000)]),
        "ifd-shorts.tif": tiff([(0xC000 + i, 3, 500000) for i in range(100)], megabyte),
        "app13-run.jpg": with_segments(photoshop_run()),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
