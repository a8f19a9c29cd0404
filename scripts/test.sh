#!/usr/bin/env bash
# Installs what the tests need, builds the library, its programs and tests, and runs the
# whole test suite. Extra arguments go to CMake (for example -DKELVANE_SANITIZE=ON).
# KELVANE_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
build=${KELVANE_BUILD_DIR:-build}
# Every part on: the cache may hold the demo script's choices.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_WERROR=ON \
      -DKELVANE_BUILD_TESTS=ON -DKELVANE_BUILD_BENCH=ON -DKELVANE_BUILD_DEMO=ON \
      -DKELVANE_BUILD_TOOLS=ON "$@"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
