#!/usr/bin/env bash
# Builds both trees and runs every test: native (ASan/UBSan), Windows under Wine
# (window tests on Xvfb when there is no display), and short fuzz runs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh

jobs=$(nproc)
echo "== native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== windows build and tests (Wine)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
if [ -z "${DISPLAY:-}" ]; then
  # A Wine server left from a run on another virtual screen would keep new
  # windows from appearing on this one.
  WINEPREFIX="$PWD/build/windows/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset windows
else
  ctest --preset windows
fi

if [ -x fuzz/run.sh ]; then
  echo "== fuzz smoke runs"
  fuzz/run.sh "${QE_FUZZ_SECONDS:-30}"
fi
