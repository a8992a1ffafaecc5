#!/usr/bin/env python3
"""Compares the tags metadump reads with what exiftool reads from the same files.

usage: compare_exiftool.py METADUMP EXIFTOOL FILE_OR_FOLDER...

For IFD0, the Exif, GPS and Interoperability IFDs and the IPTC record, every tag
one side holds must be on the other side with the same value. exiftool applies a
few value conversions even with -n; those are applied to our raw values here
before comparing. Differences that are accepted by design are listed in ACCEPTED
with the reason. Prints every other difference and exits 1 when there is one.
"""

import json
import math
import os
import re
import subprocess
import sys

# Our block name -> exiftool family-1 group.
GROUPS = {"TIFF": "IFD0", "EXIF": "ExifIFD", "GPS": "GPS", "Interoperability": "InteropIFD", "IPTC": "IPTC"}

# (file name pattern, block, key) -> reason.
ACCEPTED = {
    (r".*", "EXIF", "927C"): "the maker note is one binary tag here; exiftool parses it into a group of its own",
    (r".*", "TIFF", "02BC"): "the XMP packet is one binary tag here; exiftool parses it into the XMP group",
    (r".*", "TIFF", "8769"): "pointer tags are followed, not kept",
    (r".*", "TIFF", "C4A5"): "PrintIM is one binary tag here; exiftool parses it into a group of its own",
    (r".*", "EXIF", "C4A5"): "PrintIM is one binary tag here; exiftool parses it into a group of its own",
    (r".*", "TIFF", "8649"): "Photoshop resources are parsed into the Photoshop block",
    (r".*", "TIFF", "83BB"): "the IPTC record is parsed into the IPTC block",
    (r".*", "TIFF", "8773"): "the ICC profile is parsed into the ICC block",
    (r".*", "TIFF", "935C"): "ImageSourceData is one binary tag here; exiftool parses the layers it holds",
    (r".*", "TIFF", "A480"): "GDALMetadata is XML that exiftool shows reformatted",
}
# Tags whose XMP twin the reader maps into IPTC and IFD0 after the file's own
# blocks (TIFF tag 02BC). Files with such a packet may differ on these keys.
XMP_MAPPED = {
    "TIFF": {"010D", "013B", "010E", "8298", "0131"},
    "IPTC": {"5", "80", "120", "25", "187", "122", "85", "15", "90", "101", "110", "55", "105", "40", "115", "95",
             "20", "103", "10"},
}

# IIM record-1 datasets and 2:00, which the IPTC block does not hold.
IPTC_NOT_HELD = {"CodedCharacterSet", "EnvelopeRecordVersion", "Destination", "FileFormat", "FileVersion",
                 "ServiceIdentifier", "EnvelopeNumber", "ProductID", "EnvelopePriority", "DateSent", "TimeSent",
                 "UniqueObjectName", "ARMIdentifier", "ARMVersion", "ApplicationRecordVersion"}


def rational(text):
    n, d = text.split("/")
    n, d = float(n), float(d)
    return n / d if d else (math.inf if n > 0 else -math.inf if n < 0 else math.nan)


def raw_bytes(v):
    return bytes.fromhex(v[4:]) if isinstance(v, str) and v.startswith("hex:") else None


def numbers_equal(a, b):
    if isinstance(a, float) and math.isnan(a):
        return isinstance(b, str) and b.lower() in ("undef", "nan", "inf")
    try:
        b = float(b)
    except (TypeError, ValueError):
        return False
    if math.isinf(a) or math.isinf(b):
        return a == b
    return math.isclose(a, b, rel_tol=1e-6, abs_tol=1e-9)


def split_numbers(val):
    if isinstance(val, (int, float)):
        return [val]
    if isinstance(val, str) and re.fullmatch(r"\s*-?[\d.eE+-]+(\s+-?[\d.eE+-]+)*\s*", val):
        return [float(x) for x in val.split()]
    return None


def text_equal(ours, theirs):
    if not isinstance(theirs, str):
        theirs = str(theirs)
    a, b = ours.rstrip(" \0"), theirs.rstrip(" \0")
    if a == b or a.replace("\r", "\n") == b.replace("\r", "\n"):
        return True
    try:  # exiftool reads undeclared IPTC text as Latin-1
        return a.encode("utf-8").decode("latin-1") == b
    except UnicodeError:
        return False


def convert(block, key, values):
    """exiftool's value conversions that -n leaves on, applied to our raw values."""
    k = key.upper()
    if block == "EXIF" and k in ("9201",):
        return [2 ** -rational(v) for v in values]
    if block == "EXIF" and k in ("9202", "9205"):
        return [2 ** (rational(v) / 2) for v in values]
    if block == "GPS" and k in ("0002", "0004", "0014", "0016") and len(values) == 3:
        d, m, s = (rational(v) for v in values)
        return [d + m / 60 + s / 3600]
    if block == "GPS" and k == "0007" and len(values) == 3:
        h, m, s = (rational(v) for v in values)
        return ["%02d:%02d:%s" % (h, m, ("%02d" % s) if s == int(s) else ("%09.6f" % s).rstrip("0"))]
    if block == "IPTC" and k in ("30", "37", "47", "55", "62", "70") and values and re.fullmatch(r"\d{8}", values[0]):
        return ["%s:%s:%s" % (v[0:4], v[4:6], v[6:8]) for v in values]
    if block == "IPTC" and k in ("35", "38", "60", "63"):
        out = []
        for v in values:
            m = re.fullmatch(r"(\d\d)(\d\d)(\d\d)([+-]\d\d)(\d\d)", v)
            out.append("%s:%s:%s%s:%s" % m.groups() if m else v)
        return out
    return None


def value_equal(block, key, ours, theirs):
    converted = convert(block, key, ours)
    if converted is not None:
        ours = converted
    if len(ours) == 1 and isinstance(ours[0], str) and ours[0].startswith("hex:"):
        data = raw_bytes(ours[0])
        if isinstance(theirs, str):
            m = re.fullmatch(r"\(Binary data (\d+) bytes.*\)", theirs)
            if m:
                return int(m.group(1)) == len(data)
        nums = split_numbers(theirs)
        if nums is not None and len(nums) == len(data) and all(int(n) == b for n, b in zip(nums, data)):
            return True
        if block == "EXIF" and key.upper() == "9286":  # UserComment: 8-byte charset code first
            body = data[8:]
            code = data[:8].rstrip(b"\0 ")
            text = body.decode("utf-16-be" if code == b"UNICODE" and body[:1] == b"\0" else
                               "utf-16-le" if code == b"UNICODE" else "latin-1", "replace")
            return text_equal(text.replace("\0", ""), theirs)
        if len(data) % 2 == 0 and key.upper().startswith("9C"):  # Windows XP tags: UCS-2
            return text_equal(data.decode("utf-16-le", "replace").rstrip("\0"), theirs)
        return text_equal(data.decode("latin-1"), theirs) or text_equal(data.decode("utf-8", "replace"), theirs)
    if all(isinstance(v, str) and "/" in v and re.fullmatch(r"-?\d+/-?\d+", v) for v in ours):
        nums = split_numbers(theirs)
        vals = [rational(v) for v in ours]
        if nums is not None and len(nums) == len(vals):
            return all(numbers_equal(a, b) for a, b in zip(vals, nums))
        if len(vals) == 1:
            return numbers_equal(vals[0], theirs)
        return False
    if all(isinstance(v, (int, float)) for v in ours):
        if isinstance(theirs, str):  # long number lists: exiftool gives the size of their text
            m = re.fullmatch(r"\(Binary data (\d+) bytes.*\)", theirs)
            if m:
                return int(m.group(1)) == len(" ".join(str(v) for v in ours))
        nums = split_numbers(theirs)
        return nums is not None and len(nums) == len(ours) and all(numbers_equal(float(a), b) for a, b in zip(ours, nums))
    if block == "IPTC" and isinstance(theirs, list):
        return len(theirs) == len(ours) and all(text_equal(str(a), b) for a, b in zip(ours, theirs))
    if len(ours) == 1:
        return text_equal(str(ours[0]), theirs)
    return text_equal(" ".join(str(v) for v in ours), theirs)


class Repeated(list):
    """The values of a key that occurs several times in one JSON object (exiftool -a)."""


def collect_pairs(pairs):
    out = {}
    for k, v in pairs:
        if k in out:
            if not isinstance(out[k], Repeated):
                out[k] = Repeated([out[k]])
            out[k].append(v)
        else:
            out[k] = v
    return out


def exiftool_all(exiftool, paths):
    """{path: {block: {key: [values...]}}} from one exiftool run, keyed like metadump."""
    raw = subprocess.run([exiftool, "-j", "-n", "-G1", "-H", "-a", "-u"] + paths, capture_output=True, text=True,
                         encoding="utf-8", errors="replace").stdout
    objects = json.loads(raw, object_pairs_hook=collect_pairs)
    return {obj["SourceFile"]: exiftool_tags(obj) for obj in objects}


def exiftool_tags(obj):
    tags = {}
    reverse = {v: k for k, v in GROUPS.items()}
    for name, entries in obj.items():
        group, _, tag = name.partition(":")
        group = re.sub(r"^IPTC\d+$", "IPTC", group)  # a second IPTC record (another APP13)
        if group not in reverse:
            continue
        block = reverse[group]
        for entry in (entries if isinstance(entries, Repeated) else [entries]):
            if not isinstance(entry, dict) or not str(entry.get("id", "")).startswith("0x"):
                continue
            if block == "IPTC" and tag in IPTC_NOT_HELD:
                continue
            number = int(entry["id"], 16)
            key = str(number) if block == "IPTC" else "%04X" % number
            tags.setdefault(block, {}).setdefault(key, []).append(entry["val"])
    return tags


def accepted(path, block, key):
    name = os.path.basename(path)
    for (pattern, b, k), reason in ACCEPTED.items():
        if b == block and k == key.upper() and re.fullmatch(pattern, name):
            return reason
    return None


def compare(path, ours_all, theirs, has_tiff_xmp):
    problems = []
    global compared
    for block in GROUPS:
        ours = ours_all.get("blocks", {}).get(block, {})
        their = theirs.get(block, {})
        for key in sorted(set(ours) | set(their)):
            reason = accepted(path, block, key)
            if reason:
                continue
            if has_tiff_xmp and key.upper() in XMP_MAPPED.get(block, set()):
                continue
            if key not in their:
                problems.append("%s %s only here: %r" % (block, key, ours[key][:4]))
            elif key not in ours:
                problems.append("%s %s only in exiftool: %r" % (block, key, their[key]))
            else:
                compared += 1
                theirs_values = their[key]
                if block == "IPTC":
                    flat = []
                    for v in theirs_values:
                        flat.extend(v if isinstance(v, list) else [v])
                    ok = value_equal(block, key, ours[key], flat) if len(flat) > 1 else \
                        value_equal(block, key, ours[key], flat[0])
                else:
                    ok = value_equal(block, key, ours[key], theirs_values[0])
                if not ok:
                    problems.append("%s %s differs: ours %r, exiftool %r" % (block, key, ours[key][:6], theirs_values))
    return problems


compared = 0


def main():
    metadump, exiftool, *targets = sys.argv[1:]
    files = []
    for t in targets:
        if os.path.isdir(t):
            files += sorted(os.path.join(t, f) for f in os.listdir(t) if not f.startswith("."))
        else:
            files.append(t)
    failures = 0
    dumps = [json.loads(line) for line in
             subprocess.run([metadump] + files, capture_output=True, text=True, check=True).stdout.splitlines()]
    theirs = exiftool_all(exiftool, files)
    for path, dump in zip(files, dumps):
        has_tiff_xmp = "02BC" in dump.get("blocks", {}).get("TIFF", {})
        problems = compare(path, dump, theirs.get(path, {}), has_tiff_xmp)
        if problems:
            failures += 1
            print("%s:" % path)
            for p in problems:
                print("    " + p)
    print("%d of %d files differ; %d tags compared" % (failures, len(files), compared))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
