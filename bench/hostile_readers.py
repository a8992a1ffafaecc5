#!/usr/bin/env python3
"""Writes the hostile fixtures of bench/readers_memory.sh into a folder.

Each fixture is named KIND--NAME, KIND being the reader_bench kind that reads
it; help books are folders. Every shape is one that once cost far more than its
size: many entries sharing one image, claims of huge sizes, expanded entities,
deep nesting, many keys, pipes where files belong, repeated references."""
import os
import struct
import sys
import zlib


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def ico_shared_header(width, count=2000):
    # Every entry points at one 40-byte 32-bit header of width x 1024.
    header_at = 6 + 16 * count
    out = struct.pack("<HHH", 0, 1, count)
    for _ in range(count):
        out += struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, 40 + width * 1024 * 4, header_at)
    out += struct.pack("<IiiHHIIiiII", 40, width, 2048, 1, 32, 0, 0, 0, 0, 0, 0)
    return out


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def jp2_claiming(width, height, tile_w, tile_h, components=3):
    # A JP2 file whose codestream's SIZ claims the size and tiling, and nothing more.
    siz = struct.pack(">HIIIIIIIIH", 0, width, height, 0, 0, tile_w, tile_h, 0, 0, components)
    siz += b"\x07\x01\x01" * components
    cod = struct.pack(">BHBBBBBBB", 0, 0, 1, 0, 5, 4, 4, 0, 0)
    qcd = struct.pack(">B", 0x40) + b"\x48" * 16
    stream = b"\xff\x4f" + b"\xff\x51" + struct.pack(">H", 2 + len(siz)) + siz
    stream += b"\xff\x52" + struct.pack(">H", 2 + len(cod)) + cod
    stream += b"\xff\x5c" + struct.pack(">H", 2 + len(qcd)) + qcd
    stream += b"\xff\x90" + struct.pack(">HHIBB", 10, 0, 0, 0, 1) + b"\xff\x93" + b"\xff\xd9"
    ihdr = box(b"ihdr", struct.pack(">IIHBBBB", height, width, components, 7, 7, 0, 0))
    colr = box(b"colr", struct.pack(">BBBI", 1, 0, 0, 16))
    return (b"\x00\x00\x00\x0cjP  \r\n\x87\n" + box(b"ftyp", b"jp2 " + struct.pack(">I", 0) + b"jp2 ")
            + box(b"jp2h", ihdr + colr) + box(b"jp2c", stream))


def icns(elements):
    body = b"".join(struct.pack(">4sI", t, 8 + len(d)) + d for t, d in elements)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def entity_document(root_open, root_close, body_open, body_close):
    entity = "x" * 4000
    refs = "&e;" * 30000
    return (f'<?xml version="1.0"?>\n<!DOCTYPE {root_open} [ <!ENTITY e "{entity}"> ]>\n'
            f'<{root_open} version="1.0">{body_open}<key>k</key><string>{refs}</string>{body_close}</{root_close}>\n').encode()


def nested_document(levels=250):
    inner = "<key>s</key><string>" + "y" * 100000 + "</string>"
    for _ in range(levels):
        inner = "<key>d</key><dict>" + inner + "</dict>"
    return ('<?xml version="1.0"?>\n<xmldict version="1.1">' + inner + "</xmldict>\n").encode()


def nested_string_document(levels=250):
    inner = "y" * 100000
    for _ in range(levels):
        inner = "<b>" + inner + "</b>"
    return ('<?xml version="1.0"?>\n<xmldict version="1.1"><key>s</key><string>' + inner + "</string></xmldict>\n").encode()


def report_prefs(count=65535):
    def string(text):
        data = text.encode()
        return struct.pack(">BH", 8, len(data)) + data
    out = b"TVBPF" + bytes([1, 0]) + struct.pack(">H", 5) + b"Bench" + struct.pack(">H", 5) + b"Bench"
    out += struct.pack(">H", count)
    digits = "0123456789abcdefghijklmnopqrstuvwxyz"
    for i in range(count):
        key, n = "", i
        while True:
            key = digits[n % 36] + key
            n //= 36
            if n == 0:
                break
        out += string(key) + b"\x00"
    return out


def one_bit_png(side):
    row = b"\x00" + b"\x00" * ((side + 7) // 8)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * side, 9)) + chunk(b"IEND", b""))


def help_book(path, info_extra="", home="<p>home</p>", files=None, images=None, pipes=()):
    default = os.path.join(path, "Default")
    os.makedirs(default)
    os.makedirs(os.path.join(path, "Images"))
    info = '<helpviewer>homepage="home.html";' + info_extra + "</helpviewer>"
    for name, data in [("bookinfo.txt", info.encode()), ("home.html", home.encode())] + list((files or {}).items()):
        if name not in pipes:
            write(os.path.join(default, name), data)
    for name, data in (images or {}).items():
        write(os.path.join(path, "Images", name), data)
    for name in pipes:
        os.mkfifo(os.path.join(path, name if "/" in name else os.path.join("Default", name)))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    at = lambda name: os.path.join(out, name)
    write(at("ico--shared-header-1024"), ico_shared_header(1024))
    write(at("ico--shared-header-256"), ico_shared_header(256))
    write(at("icns--tiles-8x9"), icns([(b"ic09", jp2_claiming(2048, 2048, 8, 9))]))
    write(at("xmldict--entities"), entity_document("xmldict", "xmldict", "", ""))
    write(at("album--entities"), entity_document("plist", "plist", "<dict>", "</dict>"))
    write(at("xmldict--nested-dicts"), nested_document())
    write(at("xmldict--nested-string"), nested_string_document())
    write(at("legacyset--alignments"), ("<c>line<nl>" * 100000).encode())
    write(at("reportprefs--keys"), report_prefs())
    help_book(at("helpbook--pipe-bookinfo"), pipes=("bookinfo.txt",))
    help_book(at("helpbook--pipe-include"), home='<helpviewer>include="pipe.txt";</helpviewer>', pipes=("pipe.txt",))
    help_book(at("helpbook--pipe-image"), home="<img src=pipe.png>", pipes=("Images/pipe.png",))
    help_book(at("helpbook--includes"), home='<helpviewer>' + 'include="big.txt";' * 300 + "</helpviewer>",
              files={"big.txt": b"z" * (1 << 20)})
    help_book(at("helpbook--images"), home='<img src="one.png">' * 20000, images={"one.png": one_bit_png(64)})
    help_book(at("helptextsize--sheet"), info_extra='csspage="style.css";',
              files={"style.css": b"p { font-size: 12px; }\n" * (2 * 1024 * 1024 // 23)})
    help_book(at("helpbook--toolbar-icon"), info_extra='buttoncaption="Go";buttonicon="big.png";buttonaction="cmd:home";',
              images={"big.png": one_bit_png(5700)})


if __name__ == "__main__":
    main()
