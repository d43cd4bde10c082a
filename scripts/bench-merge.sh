#!/usr/bin/env bash
# Measures the merge of ten dumps of one cartridge beside reading them:
#
#   bash scripts/bench-merge.sh
#
# Builds a release KESTREL in build-bench-cli/ (the preset "bench-cli"), makes
# the benchmark cartridge (254 sectors, 20 files in scrambled order) and ten
# dumps of it, each read from another point of the loop with a few sectors of
# its own spoiled (one byte each of header, descriptor or data), and times
#   - `kestrel merge dumps/*.mdr -o best.mdr --force`, and the same with
#     --json, beside one `cat` of the ten dumps ten times over (the ten named
#     ten times: 13.8 MB read) and, for scale, one `cat` of them once;
# every run a process started by this shell, ten runs to a sample. The
# commands alternate over several rounds, so a busy machine slows them alike;
# the figures are medians, per run. The merged image must be the benchmark
# cartridge itself.
#
# Settings (environment):
#   KESTREL_BENCH_ROUNDS=9     rounds of each command
#   KESTREL_BENCH_KEEP=1       keeps the scratch folder build-bench-cli/merge-run
set -euo pipefail
export LC_ALL=C
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
rounds=${KESTREL_BENCH_ROUNDS:-9}

if ((BASH_VERSINFO[0] < 5)); then
  echo "bench-merge.sh needs bash 5 or later (EPOCHREALTIME)" >&2
  exit 1
fi

source scripts/presets.sh
build=$root/build-bench-cli
work=$build/merge-run
kestrel=$build/kestrel
echo "== building a release KESTREL in build-bench-cli"
ConfigurePreset bench-cli >/dev/null
cmake --build "$build" --target kestrel make_cartridge -j "$(nproc 2>/dev/null || echo 2)" \
  >/dev/null
rm -rf "$work"
mkdir -p "$work"
[[ ${KESTREL_BENCH_KEEP:-0} == 1 ]] || trap 'cd "$root" && rm -rf "$work"' EXIT
cd "$work"

Fail() {
  echo "bench-merge.sh: $*" >&2
  exit 1
}

sector=543
"$build/make_cartridge" bench bench.mdr
sectors=$((($(stat -c %s bench.mdr) - 1) / sector))
((sectors == 254)) || Fail "the bench cartridge has $sectors sectors"

# Dump n starts 23n sectors on and has byte 6 (header), 22 (descriptor) or
# 300 (data) of five sectors set to 0x5A; no sector is spoiled in every dump.
echo "== ten dumps of 254 sectors"
mkdir dumps
for ((n = 0; n < 10; n++)); do
  dump=$(printf 'dumps/%02d.mdr' "$n")
  start=$((n * 23 % sectors))
  {
    tail -c +$((start * sector + 1)) bench.mdr | head -c $(((sectors - start) * sector))
    head -c $((start * sector)) bench.mdr
    printf '\0'
  } >"$dump"
  for ((k = 0; k < 5; k++)); do
    at=$(((n * 50 + k * 11 + 3) % sectors))
    within=(6 22 300)
    printf 'Z' | dd of="$dump" bs=1 seek=$((at * sector + within[k % 3])) conv=notrunc \
      status=none
  done
done
dumps=(dumps/*.mdr)

# The merge, which must give the cartridge back as the first dump reads it.
"$kestrel" merge "${dumps[@]}" -o best.mdr >/dev/null || Fail "the merge left sectors unresolved"
{
  tail -c +1 bench.mdr | head -c $((sectors * sector))
  printf '\0'
} >expected.mdr
cmp -s best.mdr expected.mdr || Fail "the merged image is not the cartridge"

# Appends "wall cpu" (user and system time) in seconds of ten runs of "$@"
# to the array named by $1.
TIMEFORMAT='%R %U %S'
Sample() {
  local -n samples=$1
  shift
  local times
  times=$({ time for ((i = 0; i < 10; i++)); do "$@" >/dev/null; done; } 2>&1)
  read -r real user sys <<<"$times"
  samples+=("$real $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.4f", u + s }')")
}
tenfold=()
for ((i = 0; i < 10; i++)); do tenfold+=("${dumps[@]}"); done
Merge() { "$kestrel" merge "${dumps[@]}" -o best.mdr --force; }
MergeJson() { "$kestrel" merge "${dumps[@]}" -o best.mdr --force --json; }
CatTenfold() { cat "${tenfold[@]}"; }
CatOnce() { cat "${dumps[@]}"; }

t_merge=() t_json=() t_tenfold=() t_once=()
echo "== $rounds rounds"
for ((round = 0; round < rounds; round++)); do
  if ((round % 2)); then
    Sample t_tenfold CatTenfold
    Sample t_once CatOnce
    Sample t_merge Merge
    Sample t_json MergeJson
  else
    Sample t_merge Merge
    Sample t_json MergeJson
    Sample t_tenfold CatTenfold
    Sample t_once CatOnce
  fi
done

# The median sample, as "wall cpu".
Median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'; }
load=unknown
[[ -r /proc/loadavg ]] && read -r load _ </proc/loadavg
awk -v merge="$(Median "${t_merge[@]}")" -v json="$(Median "${t_json[@]}")" \
  -v tenfold="$(Median "${t_tenfold[@]}")" -v once="$(Median "${t_once[@]}")" \
  -v rounds="$rounds" -v load="$load" -v cpus="$(nproc 2>/dev/null || echo '?')" '
function Wall(sample, part) { split(sample, part, " "); return part[1] }
function Cpu(sample, part) { split(sample, part, " "); return part[2] }
function Row(name, sample, beside) {
  printf "  %-46s %8.2f %8.2f", name, Wall(sample) * 100, Cpu(sample) * 100
  if (beside != "") printf " %8.2f", Wall(sample) / Wall(beside)
  printf "\n"
}
BEGIN {
  printf "\nkestrel merge of ten dumps (254 sectors each) beside cat of them.\n"
  printf "Release build; %s CPUs, load average %s as the rounds ended; medians of %d\n", cpus,
    load, rounds
  printf "rounds of ten runs each, per run.\n\n"
  printf "  %-46s %8s %8s %8s\n", "command", "wall ms", "cpu ms", "ratio"
  Row("cat of the dumps ten times over > /dev/null", tenfold, "")
  Row("cat of the dumps once > /dev/null", once, "")
  Row("kestrel merge dumps/*.mdr -o best.mdr", merge, tenfold)
  Row("kestrel merge ... --json", json, tenfold)
  printf "\n  cpu: user and system time. ratio: wall time beside the cat of the dumps\n"
  printf "  ten times over. Aim: 1.00 or less. The merge waits for its image to reach\n"
  printf "  the disk (fsync) before renaming it into place, as every write does.\n"
}'
