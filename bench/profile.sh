#!/usr/bin/env bash
# Where qezip spends its time on the benchmark archives.
#
#   bench/profile.sh [ARCHIVE...]      (names as in bench/RESULTS.md; default: many-small app-update)
#
# Builds qezip as the release preset does, with symbols, in build/bench-profile, then per archive:
# the system calls by count (strace -c), a sampled profile (perf, where the
# kernel allows it) and an instruction count per function (callgrind, which is
# repeatable and so shows small differences that timings bury in noise).
# Reports go to build/bench-profile/reports. Run bench/run.sh once first: it
# generates the archives.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
[ $# -gt 0 ] || set -- many-small app-update

need=()
for p in valgrind strace linux-perf; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null || true
fi

build=build/bench-profile
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -g" \
  -DCMAKE_C_FLAGS_RELEASE="-O3 -DNDEBUG -g" >/dev/null
cmake --build "$build" --target qezip -j 2 >/dev/null
qezip=$build/tools/qezip
reports=$build/reports
out=$build/out
mkdir -p "$reports"

for name in "$@"; do
  archive=build/bench/archives/$name.zip
  [ -f "$archive" ] || { echo "no $archive: run bench/run.sh first" >&2; exit 1; }
  echo "== $name"

  rm -rf "$out" && mkdir -p "$out" && sync
  strace -c -f -o "$reports/$name.strace" "$qezip" extract "$archive" "$out" >/dev/null
  sort -k4 -n -r "$reports/$name.strace" | sed -n '1,12s/^/   /p'

  if perf stat true >/dev/null 2>&1; then
    rm -rf "$out" && mkdir -p "$out" && sync
    perf record -q -g -o "$reports/$name.perf" "$qezip" extract "$archive" "$out" >/dev/null 2>&1
    perf report -i "$reports/$name.perf" --stdio --no-children --sort dso,sym 2>/dev/null \
      | grep -E '^ +[0-9]' > "$reports/$name.perf.txt" || true
    echo "   perf, top functions:"
    sed -n '1,20s/^/   /p' "$reports/$name.perf.txt"
  fi

  rm -rf "$out" && mkdir -p "$out" && sync
  valgrind --tool=callgrind --callgrind-out-file="$reports/$name.callgrind" \
    "$qezip" extract "$archive" "$out" >/dev/null 2>&1
  callgrind_annotate --inclusive=no "$reports/$name.callgrind" > "$reports/$name.callgrind.txt" 2>/dev/null || true
  echo "   callgrind, instructions by function (self):"
  grep -E '^ *[0-9,]+ ' "$reports/$name.callgrind.txt" | sed -n '1,20s/^/   /p'
done
rm -rf "$out"
echo "reports: $reports"
