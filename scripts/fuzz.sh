#!/usr/bin/env bash
# Fuzzes every part of KESTREL for a bounded time:
#   scripts/fuzz.sh [--update-corpus] [SECONDS]    (default 90; e.g. scripts/fuzz.sh 3600)
#
# Every tests/fuzz/*_fuzz.cc is a libFuzzer target (see the comment at the top
# of each). They are built twice with clang: in build-fuzz (the preset "fuzz")
# under AddressSanitizer and UndefinedBehaviorSanitizer, to find faults, and in
# build-fuzz-fast (the preset "fuzz-fast") without sanitizers or comparison
# tracing, to reach further in the same time. Every target then runs once in
# each build, as many runs at a time as there are cores, each pinned to a core
# of its own, the throughput runs first so that the sanitizer runs start from
# what they reached; SECONDS is the wall time of all the runs together, shared
# out evenly.
#
# A run starts from the target's corpus in the repository,
# tests/fuzz/corpus/<target>/, and from its working corpus,
# build-fuzz-fast/corpus/<target>/, which both builds share and which takes
# the new inputs; the scan target also from the seed images of
# make_cartridge. After a run without findings each working corpus is
# minimised (with -merge=1), so that it stays quick to load however long the
# runs before were. A target's libFuzzer options (its longest input) are in
# tests/fuzz/<target>.options, one per line. With --update-corpus the new
# inputs that add coverage are merged back into tests/fuzz/corpus/ (with
# -merge=1 -use_counters=0 in the throughput build, which keeps the smallest
# inputs that reach every edge reached, so that the corpus stays small);
# otherwise the repository is left as it is.
#
# Any crash, sanitizer report, hang (10 s on one input) or broken promise of a
# target fails the script; the input is saved as
# <build>/artifacts/<target>-<kind>-<hash>, and each run's log is
# <build>/logs/<target>.log. Replay an input with
#   build-fuzz/<target> build-fuzz/artifacts/<file>
# (for kestrel_fuzz, KESTREL_FUZZ_SHOW=1 also prints the screen at the end).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

update_corpus=0
seconds=90
for arg in "$@"; do
  case $arg in
    --update-corpus) update_corpus=1 ;;
    *)
      if ! [[ $arg =~ ^[1-9][0-9]*$ ]]; then
        echo "usage: scripts/fuzz.sh [--update-corpus] [SECONDS]" >&2
        exit 2
      fi
      seconds=$arg
      ;;
  esac
done

source scripts/presets.sh
cores=$(nproc 2>/dev/null || echo 2)
sanitizer_build=$root/build-fuzz
fast_build=$root/build-fuzz-fast

# Builds the preset $1 (in build-$1), whose sanitizers are $2. The throughput
# build counts no edges of the libraries listed in
# tests/fuzz/third_party.ignorelist. The list is passed under a name that
# holds its hash, so that a changed list is not served from the compiler cache.
# Only the fuzz targets (and make_cartridge for the seeds) are built: the
# program itself cannot be linked with coverage counters and no fuzzer.
build_tree() {
  local preset=$1 sanitize=$2 dir=$root/build-$1 flags=() products=("${targets[@]}")
  echo "== building $(basename "$dir") (clang, libFuzzer, sanitizers $sanitize)"
  mkdir -p "$dir"
  if [ "$sanitize" = OFF ]; then
    local list
    list=$dir/ignorelist-$(sha1sum tests/fuzz/third_party.ignorelist | cut -c1-12).txt
    [ -f "$list" ] || cp tests/fuzz/third_party.ignorelist "$list"
    flags=(-DCMAKE_CXX_FLAGS="-fsanitize-coverage-ignorelist=$list -Wno-unused-command-line-argument")
  else
    products+=(make_cartridge)
  fi
  ConfigurePreset "$preset" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$cores" --target "${products[@]}"
}

targets=()
for source in tests/fuzz/*_fuzz.cc; do targets+=("$(basename "$source" .cc)"); done
build_tree fuzz-fast OFF
build_tree fuzz ON

seeds=$sanitizer_build/seeds
rm -rf "$seeds"
"$sanitizer_build/make_cartridge" seeds "$seeds"

# The libFuzzer options of a target, from its .options file.
options_of() {
  local file=tests/fuzz/$1.options
  [ -f "$file" ] && grep -v -e '^#' -e '^[[:space:]]*$' "$file" || true
}

# Input folders of a target: its working corpus first (where new inputs go),
# the repository's, and seeds.
work=$fast_build/corpus
corpus_dirs() {
  local target=$1
  echo "$work/$target"
  echo "$root/tests/fuzz/corpus/$target"
  if [ "$target" = scan_fuzz ]; then echo "$seeds"; fi
}

# The throughput runs first, then the sanitizer runs.
jobs_list=()
for target in "${targets[@]}"; do jobs_list+=("$fast_build $target"); done
for target in "${targets[@]}"; do jobs_list+=("$sanitizer_build $target"); done
slots=$((cores < ${#jobs_list[@]} ? cores : ${#jobs_list[@]}))
each=$((seconds * slots / ${#jobs_list[@]}))
((each >= 5)) || each=5

for dir in "$fast_build" "$sanitizer_build"; do mkdir -p "$dir/artifacts" "$dir/logs"; done
for target in "${targets[@]}"; do mkdir -p "$work/$target" "tests/fuzz/corpus/$target"; done
stamp=$(mktemp)

# The scratch folders go in one memory-backed folder of this run's own,
# removed at the end together with whatever a crash left in it (immutable
# files included).
scratch_parent=/tmp
[ -w /dev/shm ] && scratch_parent=/dev/shm
TMPDIR=$(mktemp -d "$scratch_parent/kestrel-fuzz-run.XXXXXX")
export TMPDIR
cleanup() {
  chattr -R -i "$TMPDIR" >/dev/null 2>&1 || true
  rm -rf "$TMPDIR" "$stamp"
}
trap cleanup EXIT

# The processors this process may run on, one a line, from the system's
# list of them ("0-3,6").
allowed_processors() {
  local list range ranges
  list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status 2>/dev/null || true)
  IFS=, read -ra ranges <<<"$list"
  for range in "${ranges[@]}"; do
    if [[ $range == *-* ]]; then seq "${range%-*}" "${range#*-}"; else echo "$range"; fi
  done
}
# Each slot's fuzzer is pinned to a processor of its own, so that every run
# has one core to itself, as its runs per second are reckoned; the program
# then sees one core, as its default -j does too.
mapfile -t processors < <(allowed_processors)
pin_for_slot() {
  local slot=$1
  if command -v taskset >/dev/null 2>&1 && ((${#processors[@]} >= slots)); then
    echo "taskset -c ${processors[$slot]}"
  fi
}

run_job() {
  local build=$1 target=$2 slot=$3
  local pin
  read -ra pin <<<"$(pin_for_slot "$slot")"
  local dirs
  mapfile -t dirs < <(corpus_dirs "$target")
  local options
  mapfile -t options < <(options_of "$target")
  local status=0
  # The fuzzer stops itself after its time; the outer limit only guards
  # against a fuzzer that cannot stop (its own hang detector has failed then).
  timeout --kill-after=10 $((each + 60)) "${pin[@]}" \
    "$build/$target" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "${options[@]}" \
    "${dirs[@]}" >"$build/logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/logs/$target.status"
}

run_slot() {
  local slot=$1 i
  for ((i = slot; i < ${#jobs_list[@]}; i += slots)); do
    # shellcheck disable=SC2086
    run_job ${jobs_list[$i]} "$slot"
  done
}

echo "== fuzzing ${#targets[@]} targets in 2 builds: ${#jobs_list[@]} runs of $each s, $slots at a time"
pids=()
for ((slot = 0; slot < slots; ++slot)); do
  run_slot "$slot" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

# Per run: executions, their rate, coverage (edges and features) at the end,
# and findings (reproducers saved, or a fuzzer that did not end cleanly).
failed=0
total_runs=0
total_findings=0
printf '%-20s %-6s %11s %8s %6s %7s %9s\n' target build runs runs/s cov ft findings
for job in "${jobs_list[@]}"; do
  read -r build target <<<"$job"
  log=$build/logs/$target.log
  status=$(cat "$build/logs/$target.status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
  cov=$(awk '{print $2}' <<<"$coverage")
  ft=$(awk '{print $4}' <<<"$coverage")
  findings=$(find "$build/artifacts" -name "$target-*" -newer "$stamp" | wc -l)
  if ((status != 0 && findings == 0)); then findings=1; fi
  kind=fast
  [ "$build" = "$sanitizer_build" ] && kind=asan
  printf '%-20s %-6s %11s %8s %6s %7s %9s\n' "$target" "$kind" "${runs:--}" "${rate:--}" \
    "${cov:--}" "${ft:--}" "$findings"
  total_runs=$((total_runs + ${runs:-0}))
  total_findings=$((total_findings + findings))
  if ((findings > 0)); then failed=1; fi
done
printf '%-20s %-6s %11s %8s %6s %7s %9s\n' total "" "$total_runs" "" "" "" "$total_findings"

if ((failed)); then
  for job in "${jobs_list[@]}"; do
    read -r build target <<<"$job"
    status=$(cat "$build/logs/$target.status" 2>/dev/null || echo 1)
    new=$(find "$build/artifacts" -name "$target-*" -newer "$stamp")
    if ((status != 0)) || [ -n "$new" ]; then
      echo "== $target in $(basename "$build") (status $status): log $build/logs/$target.log"
      grep -E '_fuzz: |ERROR: |SUMMARY: ' "$build/logs/$target.log" | head -n 5 || true
      for file in $new; do echo "   reproducer: $file"; done
    fi
  done
  echo "== fuzzing FAILED: replay a reproducer with <build>/<target> <file>" >&2
  exit 1
fi

# Merges the inputs of `folders` into the folder `into`, replacing it with
# the smallest inputs that reach every feature reached (extra libFuzzer
# options first).
merge_into() {
  local into=$1 target=$2 merged flags=() folders=() arg
  shift 2
  for arg in "$@"; do
    if [[ $arg == -* ]]; then flags+=("$arg"); else folders+=("$arg"); fi
  done
  merged=$(mktemp -d "$(dirname "$into")/.merging.XXXXXX")
  mapfile -t options < <(options_of "$target")
  "$fast_build/$target" -merge=1 "${options[@]}" "${flags[@]}" "$merged" "${folders[@]}" \
    >"$fast_build/logs/$target.merge.log" 2>&1
  rm -rf "$into"
  mv "$merged" "$into"
  chmod 755 "$into"
}

echo "== minimising the working corpora"
for target in "${targets[@]}"; do merge_into "$work/$target" "$target" "$work/$target"; done

if ((update_corpus)); then
  echo "== merging new inputs into tests/fuzz/corpus"
  for target in "${targets[@]}"; do
    mapfile -t dirs < <(corpus_dirs "$target")
    merge_into "tests/fuzz/corpus/$target" "$target" -use_counters=0 "${dirs[@]}"
    echo "   $target: $(find "tests/fuzz/corpus/$target" -type f | wc -l) inputs," \
      "$(find "tests/fuzz/corpus/$target" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')" \
      "bytes"
  done
fi
echo "== fuzzing passed: no crash, sanitizer report, hang or broken promise in $seconds s"
