# Shared by the bench scripts: source it after setting root and plain.
#
# bench_plain TARGET builds TARGET in the plain (Release) build, configuring it
# when missing. bench_work makes the work folder (removed on exit) and the
# environment of a test run, with the sanitizers' options, in $work.
bench_plain() {
  [ -x "$plain/$1" ] && return 0
  cmake -S "$root" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLM_TESTS=OFF > /dev/null &&
    cmake --build "$plain" --target "$(basename "$1")" > /dev/null
}

bench_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_RUNTIME_DIR=$work/home/run
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
}
