#!/usr/bin/env bash
# The extraction benchmark: qezip against unzip, bsdtar and 7z on generated archives.
#
#   bench/run.sh [--memory] [--runs N]
#
# --memory adds the memory-bound check (a 1 GiB archive against a 1 MiB one;
# the large one takes about a minute to generate the first time).
# Archives, helpers and extraction go to build/bench (same file system as the
# repository); the results table goes to bench/RESULTS.md.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

memory=()
runs=7
while [ $# -gt 0 ]; do
  case "$1" in
    --memory) memory=(--memory) ;;
    --runs) runs=$2; shift ;;
    *) echo "usage: bench/run.sh [--memory] [--runs N]" >&2; exit 2 ;;
  esac
  shift
done

# Packages: the peers, and what builds qezip and the helpers.
need=()
want() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' || need+=("$1"); }
command -v unzip >/dev/null || want unzip
command -v bsdtar >/dev/null || want libarchive-tools
command -v 7z >/dev/null || command -v 7zz >/dev/null || want 7zip
command -v python3 >/dev/null || want python3
for p in cmake ninja-build g++ zlib1g-dev googletest; do want "$p"; done
if [ ${#need[@]} -gt 0 ]; then
  echo "== installing: ${need[*]}"
  SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi

out=build/bench
mkdir -p "$out"
echo "== building the timing helpers"
cc -O2 -Wall -Wextra -o "$out/timeit" bench/timeit.c
cc -O2 -Wall -Wextra -o "$out/floor" bench/floor.c -lz

echo "== building qezip (release preset)"
qezip=build/release/tools/qezip
note=
if cmake --preset release >"$out/build.log" 2>&1 &&
   cmake --build build/release --target qezip -j 2 >>"$out/build.log" 2>&1 &&
   [ -x "$qezip" ]; then
  echo "   $qezip"
else
  note="qezip could not be built (see $out/build.log): the peers and floors are timed without it."
  echo "   $note" >&2
  tail -n 5 "$out/build.log" | sed 's/^/   | /' >&2
  qezip=
fi

echo "== generating archives (cached in $out/archives)"
python3 bench/gen_archives.py "$out/archives" "${memory[@]}"

python3 bench/bench.py "$out" ${qezip:+--qezip "$qezip"} --qezip-note "$note" \
  --runs "$runs" "${memory[@]}" --results bench/RESULTS.md
