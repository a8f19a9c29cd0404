#!/usr/bin/env bash
# Installs what the build needs, builds the library and the demo program, and runs the
# demo in batch mode in a scratch folder (default: out/demo), then lists what it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
build=${KELVANE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_BUILD_TESTS=OFF \
      -DKELVANE_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"

demo="$PWD/$build/demo/kelvane-demo"
if [ ! -x "$demo" ]; then
  echo "The library is built; the demo program is not part of this build yet."
  exit 0
fi
out=${1:-out/demo}
mkdir -p "$out"
cd "$out"
"$demo" --batch
echo "Written in $PWD:"
ls -l
