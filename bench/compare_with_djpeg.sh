#!/usr/bin/env bash
# Times the engine's batch and libjpeg-turbo's own command pair `djpeg | cjpeg`
# on the same JPEG files, in one run, wall and CPU seconds each.
#
# bench/compare_with_djpeg.sh [--quality N] [--build DIR] [--runs N] INPUT...
#   INPUT: JPEG files or folders of them. The build folder defaults to
#   build/release (configured and built here as a Release build when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

quality=90
build=build/release
runs=1
inputs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quality) quality=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) inputs+=("$1"); shift ;;
  esac
done
[ ${#inputs[@]} -gt 0 ] || { echo "usage: $0 [--quality N] [--build DIR] [--runs N] INPUT..." >&2; exit 2; }
command -v djpeg >/dev/null && command -v cjpeg >/dev/null || { echo "djpeg and cjpeg (libjpeg-turbo-progs) are needed" >&2; exit 1; }

if [ ! -x "$build/bench/batch_bench" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target batch_bench >/dev/null
fi

files=()
for in in "${inputs[@]}"; do
  if [ -d "$in" ]; then
    while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$in" -type f -print0 | sort -z)
  else
    files+=("$in")
  fi
done
jpegs=()
for f in "${files[@]}"; do
  [ "$(head -c 3 "$f" | od -An -tx1 | tr -d ' \n')" = "ffd8ff" ] && jpegs+=("$f")
done
[ ${#jpegs[@]} -gt 0 ] || { echo "no JPEG files among the inputs" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_STATE_HOME=$work/home/.local/state XDG_CACHE_HOME=$work/home/.cache QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"

# Wall, user and system seconds of a command and all its children.
TIMEFORMAT='%R %U %S'
measure() { { time "$@" >/dev/null 2>&1; } 2>&1 | tail -1; }

pair() {
  local i=0
  for f in "${jpegs[@]}"; do
    # A file djpeg cannot read costs what it costs; the engine lists it too.
    djpeg "$f" 2>/dev/null | cjpeg -quality "$quality" >"$work/pair/$i.jpg" 2>/dev/null || true
    i=$((i + 1))
  done
}

echo "files: ${#jpegs[@]} JPEG, quality $quality, $(nproc) cores"
printf '%-22s %10s %10s %14s\n' run "wall s" "CPU s" "wall ms/image"
for run in $(seq "$runs"); do
  rm -rf "$work/engine" "$work/pair"
  mkdir -p "$work/engine" "$work/pair"
  read -r ew eu es < <(measure "$build/bench/batch_bench" --no-reference --quality "$quality" --out "$work/engine" "${jpegs[@]}")
  read -r pw pu ps < <(measure pair)
  awk -v n="${#jpegs[@]}" -v ew="$ew" -v eu="$eu" -v es="$es" -v pw="$pw" -v pu="$pu" -v ps="$ps" 'BEGIN {
    printf "%-22s %10.2f %10.2f %14.0f\n", "engine (batch_bench)", ew, eu + es, 1000 * ew / n
    printf "%-22s %10.2f %10.2f %14.0f\n", "djpeg | cjpeg", pw, pu + ps, 1000 * pw / n
    printf "%-22s %10.2f %10.2f\n", "ratio engine/pair", ew / pw, (eu + es) / (pu + ps)
  }'
done
