#!/usr/bin/env bash
# Measures the command line on a batch of cartridges beside copying and
# reading the same bytes:
#
#   bash scripts/bench-cli.sh
#
# Builds a release KESTREL in build-bench-cli/, makes the benchmark cartridge
# (254 sectors, 20 files in scrambled order) and 1,000 distinct copies of it,
# and times, in one run, each command as one process over the whole batch:
#   - `kestrel convert --strip-syntax -o out images/*.mdr` beside
#     `cp -r images` plus `cp -r` of a tree of the outputs' size (1,000
#     folders holding what one conversion writes);
#   - `kestrel check images/*.mdr` beside `cat images/*.mdr > /dev/null`;
#   - `kestrel catalog images/*.mdr` beside the same `cat`.
# The commands alternate over several rounds, so a busy machine slows both
# sides alike; the figures are medians. Every round starts from absent
# outputs and copies, removed outside the timing. The CPU column (user and
# system time over wall time) shows how many cores a command kept busy.
#
# Settings (environment):
#   KESTREL_BENCH_BATCH=1000   cartridges in the batch
#   KESTREL_BENCH_ROUNDS=5     rounds of each command
#   KESTREL_BENCH_KEEP=1       keeps the scratch folder build-bench-cli/run
set -euo pipefail
export LC_ALL=C
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

batch=${KESTREL_BENCH_BATCH:-1000}
rounds=${KESTREL_BENCH_ROUNDS:-5}
source scripts/bench-setup.sh
SetUpBench bench-cli

Fail() {
  echo "bench-cli.sh: $*" >&2
  exit 1
}

echo "== $batch cartridges and a tree of their outputs' size"
"$build/make_cartridge" bench bench.mdr
"$kestrel" convert --strip-syntax -o reference bench.mdr 2>/dev/null ||
  Fail "the reference conversion failed"
outputs=$(find reference/bench -type f | wc -l)
((outputs == 42)) || Fail "a conversion wrote $outputs files, not 42"
mkdir images tree
images=()
for ((n = 1; n <= batch; n++)); do images+=("$(printf 'images/%04d.mdr' "$n")"); done
# Distinct copies of the image, written by one tee for 250 at a time.
for ((n = 0; n < batch; n += 250)); do
  tee "${images[@]:n:250}" >/dev/null <bench.mdr
done
for ((n = 1; n <= batch; n++)); do cp -r reference/bench "$(printf 'tree/%04d' "$n")"; done
image_bytes=$(du -sb images | cut -f1)
tree_bytes=$(du -sb tree | cut -f1)

# Runs "$@" and appends "wall user+system" in seconds to the array named $1.
TIMEFORMAT='%R %U %S'
Sample() {
  local -n samples=$1
  shift
  local times
  times=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  read -r real user sys <<<"$times"
  samples+=("$real $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')")
}

Convert() { "$kestrel" convert --strip-syntax -o out "${images[@]}"; }
Copy() { cp -r images copy-images && cp -r tree copy-tree; }
Check() { "$kestrel" check "${images[@]}"; }
Catalog() { "$kestrel" catalog "${images[@]}"; }
Cat() { cat "${images[@]}"; }

t_convert=() t_copy=() t_check=() t_catalog=() t_cat=()
echo "== $rounds rounds"
for ((round = 0; round < rounds; round++)); do
  rm -rf out copy-images copy-tree
  sync
  # Each side goes first in every other round.
  if ((round % 2)); then
    Sample t_copy Copy
    Sample t_convert Convert
    Sample t_cat Cat
    Sample t_check Check
    Sample t_catalog Catalog
  else
    Sample t_convert Convert
    Sample t_copy Copy
    Sample t_check Check
    Sample t_catalog Catalog
    Sample t_cat Cat
  fi
done

converted=$(find out -mindepth 1 -maxdepth 1 -type d | wc -l)
((converted == batch)) || Fail "only $converted of $batch cartridges were converted"
diff -r out/0001 reference/bench >/dev/null || Fail "a batch conversion wrote other files"
diff -r "out/$(printf '%04d' "$batch")" reference/bench >/dev/null ||
  Fail "a batch conversion wrote other files"
"$kestrel" check "${images[@]}" >/dev/null 2>&1 || Fail "the check found the images unsound"

# The median sample of each command, as "wall cpu".
Median() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'
}

load=unknown
[[ -r /proc/loadavg ]] && read -r load _ </proc/loadavg
awk -v batch="$batch" -v rounds="$rounds" -v cpus="$(nproc 2>/dev/null || echo '?')" \
  -v load="$load" -v image="$image_bytes" -v tree="$tree_bytes" \
  -v convert="$(Median "${t_convert[@]}")" -v copy="$(Median "${t_copy[@]}")" \
  -v check="$(Median "${t_check[@]}")" -v catalog="$(Median "${t_catalog[@]}")" \
  -v cat_="$(Median "${t_cat[@]}")" '
function Wall(sample, part) { split(sample, part, " "); return part[1] }
function Cpu(sample, part) { split(sample, part, " "); return part[2] }
function Row(name, sample, beside) {
  printf "  %-44s %8.0f %6.2f", name, Wall(sample) * 1000, Cpu(sample) / Wall(sample)
  if (beside != "") printf " %8.2f", Wall(sample) / Wall(beside)
  printf "\n"
}
BEGIN {
  printf "\nkestrel beside cp and cat, %d cartridges of 20 files in one process each.\n", batch
  printf "Images: %d bytes; the outputs tree: %d bytes in %d files and folders.\n", image, tree,
    batch * 43
  printf "Release build; %s CPUs, load average %s as the rounds began; medians of %d.\n\n", cpus,
    load, rounds
  printf "  %-44s %8s %6s %8s\n", "command", "wall ms", "cpu", "ratio"
  Row("cp -r images + cp -r outputs tree", copy, "")
  Row("kestrel convert --strip-syntax", convert, copy)
  Row("cat images > /dev/null", cat_, "")
  Row("kestrel check", check, cat_)
  Row("kestrel catalog", catalog, cat_)
  printf "\n  cpu: user and system time over wall time. ratio: wall time beside the\n"
  printf "  copy (convert) or the cat (check, catalog). Aims: convert 1.00 or less,\n"
  printf "  check 1.50 or less.\n"
}'
