#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev libarchive-dev libopenjp2-7-dev
  qt6-image-formats-plugins
  libgtest-dev libgmock-dev googletest
  fonts-dejavu-core
  # tools the tests compare our files with
  imagemagick libtiff-tools libjpeg-turbo-progs libimage-exiftool-perl exiv2 libxml2-utils
  icc-profiles-free python3 libarchive-tools icnsutils time
  # the application icon is rendered at build time; the desktop's file-type
  # and launcher tools (the install refreshes their databases, tests query them)
  librsvg2-bin desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
  # a virtual screen and keyboard for the test that drives the real application
  xvfb xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
