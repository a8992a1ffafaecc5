#!/usr/bin/env python3
"""iptc_batch_check.py BATCH_BENCH PHOTOS_DIR [DATASET=TEXT ...]

Runs a batch with the user's IPTC fields (80=Jane when none are given) on
each photo under PHOTOS_DIR, then compares each JPEG output with its source:

  - exiftool -validate -warning: no warning the source did not already have;
  - exiv2 -pi: every dataset of the source that the user did not set is there
    with the same values (a character-set declaration may be added).

Prints one line per finding and exits 1 when there is any; 2 when exiftool or
exiv2 is missing.
"""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

# exiv2 keys of the record-2 datasets, by dataset number, for the ones a user sets.
EXIV2_KEYS = {
    5: "ObjectName", 15: "Category", 20: "SuppCategory", 25: "Keywords", 40: "SpecialInstructions",
    55: "DateCreated", 80: "Byline", 85: "BylineTitle", 90: "City", 92: "SubLocation",
    95: "ProvinceState", 100: "CountryCode", 101: "CountryName", 103: "TransmissionReference",
    105: "Headline", 110: "Credit", 115: "Source", 116: "Copyright", 120: "Caption", 122: "Writer",
}


def run(args):
    return subprocess.run(args, capture_output=True, text=True, errors="replace").stdout


def warnings(path):
    found = set()
    for line in run(["exiftool", "-validate", "-warning", "-a", "-s3", path]).splitlines():
        line = line.strip()
        if line and not re.match(r"^\d+ Warnings?( \(.*\))?$|^OK$", line):
            found.add(line)
    return found


def datasets(path):
    values = collections.defaultdict(list)
    for line in run(["exiv2", "-pi", path]).splitlines():
        m = re.match(r"^(\S+)\s+\S+\s+\d+\s?(.*)$", line)
        if m:
            values[m.group(1)].append(m.group(2).lstrip())
    return values


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    if not shutil.which("exiftool") or not shutil.which("exiv2"):
        print("exiftool and exiv2 are needed", file=sys.stderr)
        return 2
    batch, photos = sys.argv[1], sys.argv[2]
    fields = sys.argv[3:] or ["80=Jane"]
    user_keys = {"Iptc.Application2." + EXIV2_KEYS.get(int(f.split("=", 1)[0]), "?") for f in fields}

    sources = []
    for folder, _, names in os.walk(photos):
        sources += [os.path.join(folder, name) for name in sorted(names)]

    findings = 0
    compared = 0
    for source in sorted(sources):
        # One batch per photo, so that each output is known to come from its source.
        with tempfile.TemporaryDirectory() as out:
            args = [batch]
            for f in fields:
                args += ["--iptc", f]
            args += ["--out", out, source]
            result = subprocess.run(args, capture_output=True, text=True, errors="replace")
            if result.returncode != 0:
                print(f"{source}: batch failed with status {result.returncode}: {result.stderr[-2000:]}")
                findings += 1
                continue
            outputs = [n for n in os.listdir(out) if n.lower().endswith((".jpg", ".jpeg"))]
            for name in outputs:
                output = os.path.join(out, name)
                compared += 1
                label = os.path.relpath(source, photos)
                for w in sorted(warnings(output) - warnings(source)):
                    print(f"{label}: new warning: {w}")
                    findings += 1
                before, after = datasets(source), datasets(output)
                for key, values in before.items():
                    if key not in user_keys and after.get(key) != values:
                        print(f"{label}: {key} was {values}, is {after.get(key)}")
                        findings += 1
                for f in fields:
                    number, text = f.split("=", 1)
                    key = "Iptc.Application2." + EXIV2_KEYS.get(int(number), "?")
                    if after.get(key) != text.split("\r"):
                        print(f"{label}: {key} is {after.get(key)}, not the user's {text!r}")
                        findings += 1
    print(f"{compared} outputs compared, {findings} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
