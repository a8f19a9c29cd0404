#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs each for a
# bounded time. FUZZ_SECONDS sets the time per target (default 45); KELVANE_FUZZ_BUILD_DIR
# the build folder (default build-fuzz). Any crash or failed check fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-45}
build=${KELVANE_FUZZ_BUILD_DIR:-build-fuzz}
command -v clang++ >/dev/null || { echo "clang++ is missing: run scripts/install-deps.sh" >&2; exit 1; }

cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

for target in fuzz_markup fuzz_workbook fuzz_csv fuzz_options; do
  name=${target#fuzz_}
  # The stored seeds stay untouched; new inputs go to a working corpus in the build folder.
  corpus="$build/corpus-$name"
  mkdir -p "$corpus" "$build/artifacts"
  echo "== $target for ${seconds}s"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" "tests/fuzz/corpus/$name"
done
