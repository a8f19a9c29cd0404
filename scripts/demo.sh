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

demo="$(cd "$build" && pwd)/demo/kelvane-demo"
if [ ! -x "$demo" ]; then
  echo "demo.sh: $demo was not built" >&2
  exit 1
fi
out=${1:-out/demo}
mkdir -p "$out"
cd "$out"
rm -rf save_test.xml save_test.ods save_test.xlsx excelxml_formula.xml ods_formula.ods \
       excelxml_formula.xlsx ods_path
"$demo" --batch
echo "Written in $PWD:"
ls -l save_test.xml save_test.ods save_test.xlsx excelxml_formula.xml ods_formula.ods \
      excelxml_formula.xlsx
ls -lR ods_path
