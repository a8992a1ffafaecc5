#!/usr/bin/env bash
# Builds every test (with AddressSanitizer and UBSan) and runs them headless,
# with HOME and the XDG folders in a temporary place.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLM_SANITIZE=ON -DGLM_TESTS=ON
cmake --build build/test

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
       XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
# Without intercept_tls_get_addr=0, GCC 12's runtime can record a bogus
# dynamic-TLS range and the leak check at exit crashes ("Tracer caught signal
# 11") in a test that passed, depending only on the binary's layout.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1

cd build/test
ctest --output-on-failure -j "$(nproc)" --no-tests=error "$@"
