#!/usr/bin/env bash
# Fuzzes the whole program over arbitrary cartridge images for a bounded time:
#   scripts/fuzz.sh [SECONDS]    (default 90; e.g. scripts/fuzz.sh 3600)
# Builds the libFuzzer target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, writes the seed corpus made by the
# project's own cartridge builder into build-fuzz/seeds, adds it to the working
# corpus build-fuzz/corpus (kept between runs, so longer runs build on earlier
# ones) and fuzzes. Any crash, sanitizer report, hang (10 s on one input) or
# stray file ends the run with a non-zero status; the input that caused it is
# saved under build-fuzz/artifacts/ and the whole log is build-fuzz/fuzz.log.
# Replay one input with: build-fuzz/kestrel_fuzz build-fuzz/artifacts/<file>
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-90}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
build=build-fuzz

echo "== building $build (clang, libFuzzer, ASan, UBSan)"
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DKESTREL_FUZZ=ON \
  -DKESTREL_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target kestrel_fuzz make_cartridge

rm -rf "$build/seeds"
"$build/make_cartridge" seeds "$build/seeds"
mkdir -p "$build/corpus" "$build/artifacts"
cp "$build/seeds/"* "$build/corpus/"

echo "== fuzzing for $seconds s from $(ls "$build/corpus" | wc -l) corpus inputs"
log=$build/fuzz.log
status=0
# The scratch folders go in one memory-backed folder of this run's own, removed
# at the end together with whatever a crash left in it.
if [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/kestrel-fuzz-run.XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
# The fuzzer stops itself after the given time; the outer limit only guards
# against a fuzzer that cannot stop (its own hang detector has failed then).
timeout --kill-after=10 $((seconds + 60)) \
  "$build/kestrel_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=140000 -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
  "$build/corpus" >"$log" 2>&1 || status=$?

if ((status != 0)); then
  tail -n 80 "$log"
  echo "== fuzzing FAILED (status $status): reproducer(s) in $build/artifacts/, log in $log" >&2
  ls -l "$build/artifacts/" >&2
  exit 1
fi
grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)' "$log" || true
echo "== fuzzing passed: no crash, hang or stray file in $seconds s"
