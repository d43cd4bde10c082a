#!/usr/bin/env bash
# Measures the whole program beside copying the same bytes with cp:
#
#   bash scripts/bench.sh
#
# Builds a release KESTREL in build-bench/, makes the benchmark cartridge (254
# sectors, 20 files, records in scrambled order) and times, in one run:
#   - one cartridge, many times over: choices 1, 2 and 3 through piped input,
#     each in a folder holding only the image, and choice 3 again over the
#     outputs of the run before; beside cp of the image and cp of one file as
#     large as all the outputs of a conversion (the outputs themselves, joined).
#     The program started and ended at once (choice x) shows its fixed cost;
#   - a batch of distinct copies of the cartridge, each in its own folder, one
#     process per cartridge, one after the other: choice 1 beside cp of each
#     image, then choice 3 beside cp of each image and of the outputs file.
# Every timed command is a whole process started by this shell, so process
# start-up is counted alike for the program and for cp. The runs of the
# program and of cp alternate, so a busy machine slows both alike; the single
# cartridge figures are medians. Needs only bash 5 (for EPOCHREALTIME and
# here-strings fed through a pipe), cmake, a C++ compiler and coreutils.
#
# Settings (environment):
#   KESTREL_BENCH_RUNS=200     runs of each single-cartridge command
#   KESTREL_BENCH_BATCH=1000   cartridges in the batch
#   KESTREL_BENCH_PROFILE=1    also prints the system calls of one conversion
#                              (strace -c, when strace is installed)
#   KESTREL_BENCH_KEEP=1       keeps the scratch folder build-bench/run
set -euo pipefail
export LC_ALL=C
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

runs=${KESTREL_BENCH_RUNS:-200}
batch=${KESTREL_BENCH_BATCH:-1000}
started=$EPOCHREALTIME

if ((BASH_VERSINFO[0] < 5)); then
  echo "bench.sh needs bash 5 or later (EPOCHREALTIME)" >&2
  exit 1
fi

source scripts/bench-setup.sh
SetUpBench bench
"$build/make_cartridge" bench bench.mdr

# --- helpers -----------------------------------------------------------------

# Microseconds since the epoch, in REPLY, without starting a process.
Now() {
  local t=$EPOCHREALTIME
  REPLY=${t/[.,]/}
}

# Runs the program in the current folder on bench.mdr with the menu choice $1.
# The here-string reaches the program through a pipe (bash 5.1 and later), as
# "<choice>\nbench\n\n": the choice, the cartridge's name, and the Enter that
# ends the run.
Kestrel() {
  "$kestrel" <<<"$1"$'\n'bench$'\n' >/dev/null
}

# Runs "$@" and adds its time in microseconds to the variable named by $1.
declare -i elapsed
Timed() {
  local -n total=$1
  shift
  local start
  Now
  start=$REPLY
  "$@"
  Now
  total+=$((REPLY - start))
}

# Appends the time of "$@" in microseconds to the array named by $1.
Sample() {
  local -n samples=$1
  shift
  elapsed=0
  Timed elapsed "$@"
  samples+=("$elapsed")
}

# The median and the best of the samples, as "median:best".
Stats() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] ":" v[1] }'
}

Bytes() {
  local sum=0 size
  for size in $(stat -c %s "$@"); do sum=$((sum + size)); done
  echo "$sum"
}

Fail() {
  echo "bench.sh: $*" >&2
  exit 1
}

# --- the outputs of a conversion ---------------------------------------------

mkdir check
cp bench.mdr check/
cd check
transcript=$("$kestrel" <<<$'3\nbench\n')
[[ $transcript == *'DONE!'* ]] || Fail "choice 3 did not end with DONE!: $transcript"
outputs=(catalog.txt tape.tap tap\&data/*)
((${#outputs[@]} == 42)) || Fail "choice 3 left ${#outputs[@]} outputs, not 42"
cat "${outputs[@]}" >../outputs.bin
cd ..
image_bytes=$(Bytes bench.mdr)
output_bytes=$(Bytes outputs.bin)
((image_bytes == 254 * 543 + 1)) || Fail "the bench image has $image_bytes bytes"

# --- one cartridge -------------------------------------------------------------

load=unknown
[[ -r /proc/loadavg ]] && read -r load _ </proc/loadavg
echo "== one cartridge, $runs runs of each command"
mkdir -p single/cp
for folder in c1 c2 c3 again; do
  mkdir single/$folder
  cp bench.mdr single/$folder/
done
(cd single/again && Kestrel 3)
cd single
# The commands timed, each run from the folder "single"; the cd builtins cost
# microseconds.
Run_cp_image() { cp ../bench.mdr cp/bench.mdr; }
Run_cp_outputs() { cp ../outputs.bin cp/outputs.bin; }
# The whole tree of a conversion, the image in and its 42 outputs out.
Run_cp_tree() { cp -r ../check cp/tree; }
Run_start() { cd c1 && Kestrel x && cd ..; }
Run_c1() { cd c1 && Kestrel 1 && cd ..; }
Run_c2() { cd c2 && Kestrel 2 && cd ..; }
Run_c3() { cd c3 && Kestrel 3 && cd ..; }
Run_again() { cd again && Kestrel 3 && cd ..; }
commands=(cp_image cp_outputs cp_tree start c1 c2 c3 again)
t_cp_image=() t_cp_outputs=() t_cp_tree=() t_start=() t_c1=() t_c2=() t_c3=() t_again=()
for ((run = 0; run < runs; run++)); do
  # Each run starts from folders holding only the image, and from absent
  # copies; only "again" keeps the outputs of its run before.
  rm -rf cp/* c1/catalog.txt c2/catalog.txt c2/tape.tap c2/tap\&data \
    c3/catalog.txt c3/tape.tap c3/tap\&data
  # Every run starts with another command, so none always follows the removal.
  for ((k = 0; k < ${#commands[@]}; k++)); do
    name=${commands[(run + k) % ${#commands[@]}]}
    Sample "t_$name" "Run_$name"
    [[ $PWD == "$work/single" ]] || Fail "Run_$name ended in $PWD"
  done
done
cmp -s c3/tape.tap ../check/tape.tap || Fail "the timed conversion wrote another tape.tap"
cd ..
m_cp_image=$(Stats "${t_cp_image[@]}")
m_cp_outputs=$(Stats "${t_cp_outputs[@]}")
m_cp_tree=$(Stats "${t_cp_tree[@]}")
m_start=$(Stats "${t_start[@]}")
m_c1=$(Stats "${t_c1[@]}")
m_c2=$(Stats "${t_c2[@]}")
m_c3=$(Stats "${t_c3[@]}")
m_again=$(Stats "${t_again[@]}")

# --- a batch of cartridges -----------------------------------------------------

echo "== a batch of $batch cartridges"
folders=()
for ((n = 1; n <= batch; n++)); do folders+=("$(printf 'batch/%04d' "$n")"); done
mkdir -p "${folders[@]}"
# Distinct copies of the image, written by one tee for 250 folders at a time.
for ((n = 0; n < batch; n += 250)); do
  chunk=("${folders[@]:n:250}")
  tee "${chunk[@]/%//bench.mdr}" >/dev/null <bench.mdr
done
declare -i b_c1=0 b_cp_image1=0 b_c3=0 b_cp_image3=0 b_cp_outputs=0
# The program goes first in one folder, cp in the next.
odd=0
for folder in "${folders[@]}"; do
  cd "$folder"
  ((odd)) || Timed b_c1 Kestrel 1
  Timed b_cp_image1 cp bench.mdr copy.mdr
  ((!odd)) || Timed b_c1 Kestrel 1
  odd=$((!odd))
  cd "$work"
done
rm -f batch/*/catalog.txt batch/*/copy.mdr
for folder in "${folders[@]}"; do
  cd "$folder"
  ((odd)) || Timed b_c3 Kestrel 3
  Timed b_cp_image3 cp bench.mdr copy.mdr
  Timed b_cp_outputs cp ../../outputs.bin copy.bin
  ((!odd)) || Timed b_c3 Kestrel 3
  odd=$((!odd))
  cd "$work"
done
converted=(batch/*/tape.tap)
((${#converted[@]} == batch)) || Fail "only ${#converted[@]} of $batch cartridges were converted"
cmp -s "${converted[-1]}" check/tape.tap || Fail "a batch conversion wrote another tape.tap"

# --- the table -----------------------------------------------------------------

awk -v runs="$runs" -v batch="$batch" -v cpus="$(nproc 2>/dev/null || echo '?')" -v load="$load" \
  -v image="$image_bytes" -v out="$output_bytes" -v cp_image="$m_cp_image" \
  -v cp_outputs="$m_cp_outputs" -v cp_tree="$m_cp_tree" -v start="$m_start" -v c1="$m_c1" -v c2="$m_c2" -v c3="$m_c3" \
  -v again="$m_again" -v b_c1="$b_c1" -v b_cp_image1="$b_cp_image1" -v b_c3="$b_c3" \
  -v b_cp_both="$((b_cp_image3 + b_cp_outputs))" '
# Samples arrive as "median:best" in microseconds.
function Median(stats, part) { split(stats, part, ":"); return part[1] }
function Best(stats, part) { split(stats, part, ":"); return part[2] }
function Row(name, stats,   us) {
  us = Median(stats)
  printf "  %-34s %8.3f %8.3f %9.2f %9.2f %9.2f\n", name, us / 1000, Best(stats) / 1000,
    us / cpi, us / cpo, us / (cpi + cpo)
}
function Total(name, us, beside) {
  printf "  %-34s %8.0f %8.3f", name, us / 1000, us / 1000 / batch
  if (beside > 0) printf " %9.2f", us / beside
  printf "\n"
}
BEGIN {
  cpi = Median(cp_image)
  cpo = Median(cp_outputs)
  printf "\nKESTREL beside cp. The bench cartridge: %d bytes, 254 sectors, 20 files;\n", image
  printf "a conversion writes %d bytes in 42 files. Whole processes, piped input.\n", out
  printf "Release build; %s CPUs, load average %s as the runs began.\n\n", cpus, load
  printf "%-36s %8s %8s %9s %9s %9s\n", "One cartridge, " runs " runs each", "median", "best",
    "/cp img", "/cp out", "/both"
  Row("cp image", cp_image)
  Row("cp file of the outputs size", cp_outputs)
  Row("cp image + cp outputs", (cpi + cpo) ":" (Best(cp_image) + Best(cp_outputs)))
  Row("cp -r of image and its 42 outputs", cp_tree)
  Row("start and quit (choice x)", start)
  Row("choice 1 (catalogue)", c1)
  Row("choice 2 (convert)", c2)
  Row("choice 3 (convert, strip syntax)", c3)
  Row("choice 3 over its old outputs", again)
  printf "\n%-36s %8s %8s %9s\n", "Batch of " batch " cartridges, in turn", "total ms", "ms each",
    "ratio"
  Total("cp each image", b_cp_image1, 0)
  Total("choice 1 of each", b_c1, b_cp_image1)
  Total("cp each image + cp outputs", b_cp_both, 0)
  Total("choice 3 of each", b_c3, b_cp_both)
  printf "\n  Times in ms. /cp img, /cp out, /both: the median beside that of cp of the\n"
  printf "  image, of cp of the outputs file, and of the two together. Batch ratio: the\n"
  printf "  total beside that of the cp row above it.\n"
  printf "  Beside copying the same bytes (aim: 2 or less): choice 1 %.2f x cp image,\n",
    Median(c1) / cpi
  printf "  choice 3 %.2f x (cp image + cp outputs); in the batch %.2f and %.2f.\n",
    Median(c3) / (cpi + cpo), b_c1 / b_cp_image1, b_c3 / b_cp_both
  printf "  Beside cp -r of the same tree, image in and 42 outputs out (aim: 1 or less):\n"
  printf "  choice 3 %.2f, choice 2 %.2f.\n", Median(c3) / Median(cp_tree), Median(c2) / Median(cp_tree)
}'

if [[ ${KESTREL_BENCH_PROFILE:-0} == 1 ]] && command -v strace >/dev/null 2>&1; then
  echo
  echo "== system calls of one choice 3 run in a folder holding only the image"
  mkdir profile
  cp bench.mdr profile/
  cd profile
  strace -c -w -S calls -o ../strace.txt "$kestrel" <<<$'3\nbench\n' >/dev/null
  cd ..
  cat strace.txt
fi

Now
printf '\n== done in %d s\n' $(((REPLY - ${started/[.,]/}) / 1000000))
