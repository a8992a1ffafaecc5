#!/usr/bin/env bash
# bench/readers_memory.sh [SANITIZER_BUILD] [PLAIN_BUILD]
#
# Builds the hostile fixtures of the icon, XML, album, old set markup, report
# preferences and help book readers (bench/hostile_readers.py, plus a uniform
# 2048-pixel JPEG 2000 icon made by reader_bench), then for each one checks that
#   - bench/reader_bench of the plain build (default build/release, configured
#     and built here when missing) reads it within 10 seconds and within 64 MB
#     plus 20 times its size (a help book: its files' sizes), peak resident
#     memory from /usr/bin/time -v; a reader that waits on a pipe fails the time;
#   - reader_bench of the sanitizer build (default build/test) ends cleanly on
#     it, without a sanitizer report.
# Exit status 1 when any check fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
plain=${2:-$root/build/release}
bench=$build/bench/reader_bench
[ -x "$bench" ] || { echo "missing $bench: build the reader_bench target first" >&2; exit 2; }
. "$root/bench/common.sh"
bench_plain bench/reader_bench || exit 2
bench_work
python3 "$root/bench/hostile_readers.py" "$work/fixtures" || exit 2
"$plain/bench/reader_bench" make-uniform-icns "$work/fixtures/icns--uniform-2048" || exit 2

sanitizer_report='ERROR: (Address|Leak)Sanitizer|runtime error:|AddressSanitizer:DEADLYSIGNAL'
seconds_limit=10
failed=0
printf '%-32s %10s %10s %10s %8s  %s\n' fixture bytes 'peak KB' 'limit KB' seconds result
for fixture in "$work"/fixtures/*; do
  name=$(basename "$fixture")
  kind=${name%%--*}
  # Regular files only: a pipe has no size, and a help book's folders count nothing.
  bytes=$(find "$fixture" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  limit=$(( 64 * 1024 + 20 * bytes / 1024 ))
  timeout -s KILL $seconds_limit /usr/bin/time -v -o "$work/time" "$plain/bench/reader_bench" "$kind" "$fixture" \
    > "$work/plain.out" 2> /dev/null
  plain_status=$?
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time" 2> /dev/null)
  seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time" 2> /dev/null)
  result=ok
  if [ "$plain_status" -eq 137 ]; then
    result="not done within $seconds_limit s"; peak=-; seconds=-
  elif [ "$plain_status" -ne 0 ]; then
    result="failed (status $plain_status)"
  elif [ "$peak" -gt "$limit" ]; then
    result="over the limit"
  else
    timeout -s KILL $(( 10 * seconds_limit )) "$bench" "$kind" "$fixture" > /dev/null 2> "$work/sanitizer.err"
    status=$?
    if [ "$status" -ne 0 ] || grep -Eq "$sanitizer_report" "$work/sanitizer.err"; then
      result="failed under the sanitizers (status $status)"
      sed -n '1,20p' "$work/sanitizer.err" >&2
    fi
  fi
  [ "$result" = ok ] || failed=1
  printf '%-32s %10s %10s %10s %8s  %s (%s)\n' "$name" "$bytes" "$peak" "$limit" "$seconds" "$result" "$(tr -d '\n' < "$work/plain.out" | head -c 60)"
done
exit $failed
