#!/usr/bin/env bash
# fuzz/run.sh SECONDS: builds the fuzz tree when needed, then runs every
# libFuzzer target for SECONDS seconds, all at once, each on its working corpus
# in the build tree (the committed seeds plus the repository's test archives,
# and whatever earlier runs added). Exits non-zero on any finding; the input
# that shows it lands in build/fuzz/artifacts/<target>/.
set -euo pipefail
seconds=${1:-30}
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=build/fuzz
targets=(fuzz_list fuzz_extract)

[ -f "$build/build.ninja" ] || cmake --preset fuzz >/dev/null
cmake --build "$build" -j 2 >/dev/null

# UBSan only reports by default; a report must end the run so that libFuzzer keeps the input.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
# fuzz_extract's temporary roots, away from everybody else's files.
export TMPDIR="$PWD/$build/tmp"
mkdir -p "$TMPDIR" "$build/logs"

seed() { # seed TARGET: adds the seeds missing from the working corpus
  local corpus="$build/corpus/$1" f
  mkdir -p "$corpus" "$build/artifacts/$1"
  for f in "fuzz/corpus/$1"/* $(find tests/fixtures -name '*.zip' 2>/dev/null); do
    [ -e "$corpus/$(basename "$f")" ] || install -m 644 "$f" "$corpus/"
  done
}

pids=()
for t in "${targets[@]}"; do
  seed "$t"
  "$build/fuzz/$t" "$build/corpus/$t" -dict=fuzz/zip.dict \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" \
    >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]} log="$build/logs/${targets[$i]}.log"
  if wait "${pids[$i]}"; then
    # The last status line and the executions: "#N DONE cov: .. ft: .. corp: ..".
    echo "$t: $(grep -E '^#[0-9]+' "$log" | tail -1)"
    grep -E 'stat::number_of_executed_units' "$log" | sed "s/^/$t: /"
  else
    status=1
    echo "$t: FINDING (log: $log)" >&2
    grep -E -A40 'ERROR|runtime error|deadly signal|fuzz_extract:|Test unit written' "$log" | head -80 >&2
  fi
done
exit $status
