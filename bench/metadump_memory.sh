#!/usr/bin/env bash
# bench/metadump_memory.sh [SANITIZER_BUILD] [PLAIN_BUILD]
#
# Builds the hostile metadata fixtures (bench/hostile_metadata.py), then for each
# one checks that
#   - tools/metadump of the plain build (default build/release, configured and
#     built here when missing) reads it within 64 MB plus 20 times the file's
#     size (peak resident memory from /usr/bin/time -v);
#   - tools/metadump and a batch (bench/batch_bench) of the sanitizer build
#     (default build/test) end cleanly on it, without a sanitizer report.
# Exit status 1 when any check fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
plain=${2:-$root/build/release}
metadump=$build/tools/metadump
batch=$build/bench/batch_bench
for program in "$metadump" "$batch"; do
  [ -x "$program" ] || { echo "missing $program: build the metadump and batch_bench targets first" >&2; exit 2; }
done
. "$root/bench/common.sh"
bench_plain tools/metadump || exit 2
bench_work
python3 "$root/bench/hostile_metadata.py" "$work/fixtures" || exit 2

sanitizer_report='ERROR: (Address|Leak)Sanitizer|runtime error:|AddressSanitizer:DEADLYSIGNAL'
failed=0
printf '%-24s %10s %10s %10s %8s  %s\n' file bytes 'peak KB' 'limit KB' seconds result
for fixture in "$work"/fixtures/*; do
  name=$(basename "$fixture")
  bytes=$(stat -c %s "$fixture")
  limit=$(( 64 * 1024 + 20 * bytes / 1024 ))
  /usr/bin/time -v -o "$work/time" "$plain/tools/metadump" "$fixture" > /dev/null 2> /dev/null
  plain_status=$?
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
  seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
  "$metadump" "$fixture" > /dev/null 2> "$work/metadump.err"
  status=$?
  result=ok
  if [ "$plain_status" -ne 0 ] || [ "$status" -ne 0 ] || grep -Eq "$sanitizer_report" "$work/metadump.err"; then
    result="metadump failed (status $plain_status, $status under the sanitizers)"
  elif [ "$peak" -gt "$limit" ]; then
    result="over the limit"
  fi
  "$batch" --out "$work/out-$name" "$fixture" > "$work/batch.out" 2> "$work/batch.err"
  batch_status=$?
  if [ "$batch_status" -ne 0 ] || grep -Eq "$sanitizer_report" "$work/batch.err"; then
    result="$result; batch failed (status $batch_status)"
  fi
  [ "$result" = ok ] || { failed=1; sed -n '1,20p' "$work/metadump.err" "$work/batch.err" >&2; }
  printf '%-24s %10s %10s %10s %8s  %s\n' "$name" "$bytes" "$peak" "$limit" "$seconds" "$result"
done
exit $failed
