#!/usr/bin/env bash
# Installs Glimmerlay with its launcher, icon and file types for this user
# (into ~/.local) or into a prefix, and removes it again.
#
#   scripts/install.sh [PREFIX]                 build (Release) and install
#   scripts/install.sh --uninstall [PREFIX]     remove exactly what the install put there
#   --build-dir DIR                             install from a build that is already made
#
# The install never replaces a file that it did not put there itself; it stops
# and names the files instead. What it installed, the folders it created and the
# database files the desktop tools made for it are listed in
# PREFIX/lib/glimmerlay/install-manifest.txt, which the uninstall reads.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$HOME/.local
build=
uninstall=0
while [ $# -gt 0 ]; do
  case $1 in
    --uninstall) uninstall=1 ;;
    --build-dir) build=${2:?--build-dir needs a folder}; shift ;;
    --prefix) prefix=${2:?--prefix needs a folder}; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    -*) echo "install.sh: unknown option $1" >&2; exit 2 ;;
    *) prefix=$1 ;;
  esac
  shift
done
case $prefix in
  *$'\n'*|*$'\t'*) echo "install.sh: the prefix must not hold tabs or line breaks" >&2; exit 2 ;;
esac
prefix=$(realpath -m -- "$prefix")
manifest=$prefix/lib/glimmerlay/install-manifest.txt

# The databases the desktop tools keep: name, source folder, generated files' folder, depth.
databases() {
  printf '%s\n' "$prefix/share/mime" "$prefix/share/applications" "$prefix/share/icons/hicolor"
}
# Everything the tools may have made in a database folder (leaving out the sources).
generated_paths() {
  local dir
  while read -r dir; do
    [ -d "$dir" ] || continue
    case $dir in
      */mime) find "$dir" -mindepth 1 -not -path "$dir/packages" -not -path "$dir/packages/*" -print ;;
      *) find "$dir" -maxdepth 1 -type f -name '*.cache' -print ;;
    esac
  done < <(databases) | LC_ALL=C sort
}

refresh_databases() {
  if [ -e "$prefix/share/mime/mime.cache" ] && command -v update-mime-database >/dev/null; then
    update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || true
  fi
  if [ -e "$prefix/share/applications/mimeinfo.cache" ] && command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$prefix/share/applications" || true
  fi
  if [ -e "$prefix/share/icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -t -f "$prefix/share/icons/hicolor" || true
  fi
}

# Removes what the manifest lists: installed files, then the database files
# the install made (the databases that were there before are refreshed
# instead), then the folders it created, deepest first.
remove_installed() {
  local kind path
  local -a files=() made=() dirs=()
  while IFS=$'\t' read -r kind path; do
    case $kind in
      file) files+=("$path") ;;
      generated) made+=("$path") ;;
      dir) dirs+=("$path") ;;
    esac
  done < "$manifest"
  for path in "${files[@]}"; do
    if [ -L "$path" ] || [ -f "$path" ]; then rm -f -- "$path"; fi
  done
  refresh_databases
  for path in "${made[@]}"; do
    if [ -L "$path" ] || [ -f "$path" ]; then rm -f -- "$path"; fi
  done
  for ((i = ${#made[@]} - 1; i >= 0; i--)); do
    [ -d "${made[i]}" ] && rmdir -- "${made[i]}" 2>/dev/null || true
  done
  for ((i = ${#dirs[@]} - 1; i >= 0; i--)); do
    rmdir -- "${dirs[i]}" 2>/dev/null || true
  done
}

if [ "$uninstall" = 1 ]; then
  if [ ! -f "$manifest" ]; then
    echo "install.sh: Glimmerlay is not installed in $prefix (no $manifest)" >&2
    exit 1
  fi
  remove_installed
  echo "Glimmerlay removed from $prefix"
  exit 0
fi

if [ -z "$build" ]; then
  bash "$root/scripts/deps.sh"
  build=$root/build/install
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLM_TESTS=OFF >/dev/null
  cmake --build "$build"
fi

# What the install will put in place, from an install into a staging folder.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
mapfile -t targets < <(cd "$stage" && find . \( -type f -o -type l \) -print | sed 's|^\.||' | LC_ALL=C sort)
targets+=("$manifest")

ours() {
  [ -f "$manifest" ] && grep -qxF -- "$(printf 'file\t%s' "$1")" "$manifest"
}
conflicts=()
for path in "${targets[@]}"; do
  if { [ -e "$path" ] || [ -L "$path" ]; } && ! ours "$path"; then
    conflicts+=("$path")
  fi
done
if [ ${#conflicts[@]} -gt 0 ]; then
  echo "install.sh: these files are in the way and were not put there by this install; nothing was changed:" >&2
  printf '  %s\n' "${conflicts[@]}" >&2
  exit 1
fi

# An earlier install of ours goes first, so the manifest stays exact.
[ -f "$manifest" ] && remove_installed

# Folders the install is about to create.
declare -A created=()
for path in "${targets[@]}"; do
  dir=$(dirname -- "$path")
  while [ ! -e "$dir" ] && [ -z "${created[$dir]:-}" ]; do
    created[$dir]=1
    dir=$(dirname -- "$dir")
  done
done
before=$(generated_paths)

cmake --install "$build" --prefix "$prefix" >/dev/null

mkdir -p "$(dirname "$manifest")"
{
  for dir in "${!created[@]}"; do printf 'dir\t%s\n' "$dir"; done | LC_ALL=C sort
  for path in "${targets[@]}"; do printf 'file\t%s\n' "$path"; done
  LC_ALL=C comm -13 <(printf '%s\n' "$before") <(generated_paths) | sed 's/^/generated\t/'
} > "$manifest.tmp"
mv -- "$manifest.tmp" "$manifest"
echo "Glimmerlay installed in $prefix; start it with $prefix/bin/glimmerlay or from the desktop's menu"
