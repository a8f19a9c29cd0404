#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need.
# Usage: scripts/install-deps.sh [build|test|bench]   (each level includes the ones before)
set -euo pipefail

level=${1:-test}

build_pkgs=(build-essential cmake pkg-config git zlib1g-dev libzip-dev libdeflate-dev libssl-dev
            libfltk1.3-dev libgtest-dev libgmock-dev libbenchmark-dev pybind11-dev python3-dev
            python3-numpy)
test_pkgs=(clang libclang-rt-14-dev libxml2-utils libxml2-dev libreoffice-calc-nogui gnumeric jing
           xvfb xdotool x11-apps imagemagick unzip python3-pandas python3-odf python3-openpyxl
           python3-uno python3-lxml python3-pil poppler-utils python3-msoffcrypto-tool
           strace groff-base doxygen python3-pytest python3-xlsxwriter python3-xlrd
           python3-hypothesis)
bench_pkgs=(libxlsxwriter-dev python3-odf gnuplot-nox time pigz)

pkgs=("${build_pkgs[@]}")
case "$level" in
  build) ;;
  test) pkgs+=("${test_pkgs[@]}") ;;
  bench) pkgs+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 [build|test|bench]" >&2; exit 64 ;;
esac

# Node.js runs SheetJS in the reader tests; Debian's packages where the machine has none.
if [ "$level" != build ] && ! command -v npm >/dev/null 2>&1; then
  pkgs+=(nodejs npm)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
install_readers() {
  # SheetJS for the reader tests, into tests/readers/node_modules (no lock file: the
  # version is pinned in package.json).
  [ "$level" = build ] && return 0
  local readers
  readers="$(cd "$(dirname "$0")/.." && pwd)/tests/readers"
  [ -f "$readers/node_modules/xlsx/package.json" ] && return 0
  (cd "$readers" &&
     npm install --no-package-lock --no-audit --no-fund --loglevel=error)
}

if [ ${#missing[@]} -eq 0 ]; then
  install_readers
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
install_readers
