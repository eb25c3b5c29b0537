#!/usr/bin/env bash
# Runs a Windows executable under Wine in the project's own prefix (inside the
# build tree), creating the prefix on first use. CTest uses it as the emulator.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  # With mshtml off, wineboot leaves out the file classes it would register,
  # .exe among them: the shell would give programs no icon of their own.
  "$wine" reg add 'HKLM\Software\Classes\.exe' /ve /d exefile /f >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w || true
fi
exec "$wine" "$@"
