#!/usr/bin/env bash
# The demo: builds everything, makes a sample update archive (folders, text
# files, a large data file and two small programs of this project), unpacks
# it in the extraction window under Wine into a fresh folder, and prints
# where the files went. With a display the window is yours to use: start a
# program from "Execute extracted program ...", open the folder, or close.
# Without one it runs on a virtual screen and saves a picture of the window.
#
#   scripts/demo.sh                      the demo
#   scripts/demo.sh --make-archive FILE  only make the sample archive
#   scripts/demo.sh --prepare-prefix     only make sure the Wine prefix knows .exe files
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QE_BUILD_DIR:-$here/build/windows}
programs=$build/tests/window/programs
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}

# Prefixes made before the Wine runner registered the .exe class lack it, and
# the menu would show the extracted programs without their own icons.
prepare_prefix() {
  if [ -f "$WINEPREFIX/system.reg" ] && grep -qF '[Software\\Classes\\.exe]' "$WINEPREFIX/system.reg"; then
    return 0
  fi
  "$here/scripts/wine-run.sh" reg add 'HKLM\Software\Classes\.exe' /ve /d exefile /f >/dev/null 2>&1 || true
}

make_archive() {
  python3 - "$1" "$programs" <<'EOF'
import random, sys, zipfile
archive, programs = sys.argv[1], sys.argv[2]
text = {
    "readme.txt": "Sample update unpacked by QeDuzUzur.\r\n\r\nbin\\marker.exe writes a marker file beside itself and says so;\r\ntools\\hello.exe shows where it was extracted.\r\n",
    "docs/changes.txt": "1.1  Faster start.\r\n1.0  First release.\r\n",
    "docs/manual/getting-started.txt": "Start the tool from the bin folder.\r\n" * 40,
    "data/settings.ini": "[General]\r\nLanguage=en\r\nCheckForUpdates=1\r\n",
}
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for folder in ("bin/", "tools/", "docs/", "docs/manual/", "data/", "logs/"):
        z.writestr(zipfile.ZipInfo(folder, (2024, 5, 6, 13, 33, 2)), b"")
    for name, body in text.items():
        z.writestr(name, body)
    z.write(f"{programs}/marker.exe", "bin/marker.exe")
    z.write(f"{programs}/hello.exe", "tools/hello.exe")
    # Incompressible, so that the window reports it in many steps.
    z.writestr("data/sample-data.bin", random.Random(7).randbytes(24 << 20))
    z.writestr("data/checksums.txt", "sample-data.bin  24 MiB\r\n")
EOF
}

# The Windows form of a host path: Wine shows the host's root as drive Z:.
winpath() { printf 'Z:%s' "$(realpath -m "$1" | sed 's#/#\\#g')"; }

case "${1:-}" in
  --make-archive) make_archive "$2"; exit 0 ;;
  --prepare-prefix) prepare_prefix; exit 0 ;;
esac

"$here/scripts/install-deps.sh"
echo "== building"
cmake --preset windows -S "$here" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

prepare_prefix

demo=$build/demo
mkdir -p "$demo"
archive=$demo/update.zip
make_archive "$archive"
# A folder that does not exist yet: the program makes it.
run=$(mktemp -d "$demo/run-XXXXXX")
target=$run/Tool
exe=$build/app/QeDuzUzur.exe
marker=$target/bin/marker.exe.ran

echo "== unpacking $archive"
echo "   into $target"
if [ -n "${DISPLAY:-}" ]; then
  "$here/scripts/wine-run.sh" "$exe" -u "$(winpath "$archive")" "$(winpath "$target")"
else
  echo "   (no display: on a virtual screen; the window is photographed, then the"
  echo "    first program of its menu is started, with its message box left out)"
  # Wine processes left from a session on another (now gone) screen keep the
  # prefix's server tied to it, and new windows never appear: start afresh.
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  QE_MARKER_SILENT=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$here/scripts/wine-run.sh" \
    "$build/tests/window/window_shots.exe" \
    "$(winpath "$exe")" "$(winpath "$archive")" "$(winpath "$target")" "$(winpath "$run")" \
    finished menu start-first
  convert "$run/finished.bmp" -fill '#A9B1BA' -draw 'color 0,0 floodfill' "$run/window.png"
  convert "$run/menu.bmp" -fill '#A9B1BA' -draw 'color 0,0 floodfill' "$run/window-menu.png"
  rm -f "$run"/*.bmp
  # The shell starts the program without waiting for it.
  for _ in $(seq 50); do [ -s "$marker" ] && break; sleep 0.1; done
  echo "   pictures: $run/window.png"
  echo "             $run/window-menu.png"
fi

if [ -d "$target" ]; then
  echo "== the files went to $target"
  (cd "$target" && find . -mindepth 1 | sort | sed 's#^\./#   #')
else
  echo "== nothing was extracted to $target"
fi
if [ -s "$marker" ]; then
  echo "== bin/marker.exe ran and wrote $marker:"
  echo "   $(cat "$marker")"
fi
