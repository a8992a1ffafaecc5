#!/usr/bin/env bash
# bench/bundle_memory.sh [PLAIN_BUILD]
#
# Reads large and hostile set bundles with bench/bundle_bench of the plain build
# (default build/release, configured and built here when missing) and checks
#   - that each is read or refused as expected;
#   - that peak resident memory (/usr/bin/time -v) stays within 96 MB whatever
#     the bundle's size: set entries are held, pictures are streamed.
# Fixtures:
#   bomb.glsb     eight deflated entries of 64 MB of zeros (about 0.5 MB): refused
#                 for the absurd compression ratio;
#   stored.glsb   one set and a 60 MB picture stored as it is: read.
# Exit status 1 when any check fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
plain=${1:-$root/build/release}
if [ ! -x "$plain/bench/bundle_bench" ]; then
  cmake -S "$root" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLM_TESTS=OFF > /dev/null &&
    cmake --build "$plain" --target bundle_bench > /dev/null || exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY' || exit 2
import os, sys, zipfile
work = sys.argv[1]
zeros = bytes(64 * 1024 * 1024)
with zipfile.ZipFile(os.path.join(work, "bomb.glsb"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for i in range(8):
        z.writestr("zeros-%d.png" % i, zeros)
with zipfile.ZipFile(os.path.join(work, "stored.glsb"), "w", zipfile.ZIP_STORED) as z:
    z.writestr("picture.png", os.urandom(60 * 1024 * 1024))
    z.writestr("Set.bGlimmerlay", b"bdictobv")
PY

limit=$(( 96 * 1024 ))
failed=0
printf '%-14s %10s %10s %10s %8s  %s\n' file bytes 'peak KB' 'limit KB' seconds result
for case in "bomb.glsb:refused" "stored.glsb:1 streamed"; do
  name=${case%%:*}
  expected=${case#*:}
  fixture=$work/$name
  bytes=$(stat -c %s "$fixture")
  /usr/bin/time -v -o "$work/time" "$plain/bench/bundle_bench" "$fixture" > "$work/out" 2> "$work/err"
  status=$?
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
  seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
  result=ok
  if [ "$status" -ne 0 ]; then
    result="bundle_bench failed (status $status)"
  elif ! grep -q "$expected" "$work/out"; then
    result="expected \"$expected\", got: $(cat "$work/out")"
  elif [ "$peak" -gt "$limit" ]; then
    result="over the limit"
  fi
  [ "$result" = ok ] || failed=1
  printf '%-14s %10s %10s %10s %8s  %s\n' "$name" "$bytes" "$peak" "$limit" "$seconds" "$result"
done
exit $failed
