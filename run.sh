#!/usr/bin/env bash
# Builds the Windows program and runs it under Wine with the arguments unchanged.
# With no arguments it runs the demo: a sample update archive unpacked in the window.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/scripts/install-deps.sh"
(cd "$here" && cmake --preset windows >/dev/null && cmake --build --preset windows -j "$(nproc)" >/dev/null)
exe="$here/build/windows/app/QeDuzUzur.exe"
if [ $# -eq 0 ] && [ -x "$here/scripts/demo.sh" ]; then
  exec "$here/scripts/demo.sh"
fi
exec "$here/scripts/wine-run.sh" "$exe" "$@"
