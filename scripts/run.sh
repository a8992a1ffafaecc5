#!/usr/bin/env bash
# Builds Glimmerlay and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLM_TESTS=OFF
cmake --build build/run
exec build/run/Glimmerlay.app/Glimmerlay "$@"
