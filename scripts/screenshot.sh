#!/usr/bin/env bash
# Pictures of the extraction window, to look at by eye: during a run (the bar
# part-way through a large file), in the finished state, and with the menu of
# extracted programs open. Saves running.png, finished.png and menu.png in
# OUTDIR (default: build/windows/screenshots) and refreshes the README's
# pictures in docs/. Runs on a virtual screen when there is no display.
#
#   scripts/screenshot.sh [OUTDIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QE_BUILD_DIR:-$here/build/windows}
out=$(realpath -m "${1:-$build/screenshots}")

winpath() { printf 'Z:%s' "$(realpath -m "$1" | sed 's#/#\\#g')"; }

"$here/scripts/install-deps.sh"
cmake --preset windows -S "$here" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target QeDuzUzur window_shots marker hello >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/qe-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$here/scripts/demo.sh" --make-archive "$work/update.zip"
mkdir -p "$out"

# Unpacked to C:\Apps\Tool in the Wine prefix, a folder as a caller would
# name it, removed again afterwards.
prefix=${WINEPREFIX:-$build/wineprefix}
export WINEPREFIX=$prefix
trap 'rm -rf "$work" "$prefix/drive_c/Apps/Tool"; rmdir "$prefix/drive_c/Apps" 2>/dev/null || true' EXIT
rm -rf "$prefix/drive_c/Apps/Tool"
"$here/scripts/demo.sh" --prepare-prefix
shots=("$here/scripts/wine-run.sh" "$build/tests/window/window_shots.exe"
       "$(winpath "$build/app/QeDuzUzur.exe")" "$(winpath "$work/update.zip")"
       'C:\Apps\Tool' "$(winpath "$work")" running finished menu)
if [ -n "${DISPLAY:-}" ]; then
  "${shots[@]}"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "${shots[@]}"
fi

for state in running finished menu; do
  # The empty screen around the window in a desktop grey instead of black.
  convert "$work/$state.bmp" -fill '#A9B1BA' -draw 'color 0,0 floodfill' "$out/$state.png"
  echo "$out/$state.png"
done
cp "$out/running.png" "$here/docs/window.png"
cp "$out/finished.png" "$here/docs/window-finished.png"
cp "$out/menu.png" "$here/docs/window-menu.png"
echo "docs/window.png, docs/window-finished.png, docs/window-menu.png updated"
