#!/usr/bin/env bash
# Requires two builds of KESTREL to give the same outputs, byte for byte:
#
#   scripts/compare-outputs.sh REF_KESTREL NEW_KESTREL [COUNT]
#
# for example a build of the commit before a change against a build of the
# change. Makes the demo and bench cartridges, the fuzzers' seed images (each
# without its first byte, the fuzzer's menu choice) and COUNT (default 300)
# cartridges made at random from the seeds 1 to COUNT, with the make_cartridge
# beside NEW_KESTREL. Then runs both programs, each in a tree of its own under
# build-compare/, the two trees at once:
#   - the dialogue through a pipe, choices 1, 2 and 3, each in a folder of its
#     own holding the image as cart.mdr, and two dialogues that fail;
#   - the command lines of scripts/test-windows.sh over all the cartridges at
#     once: convert, convert --strip-syntax, catalog, check, check --json,
#     pack, and runs that fail (scripts/side-by-side.sh);
#   - on each cartridge alone, in a folder of its own: convert, convert
#     --strip-syntax, catalog, check, check --json, pack of the tape.tap the
#     conversion made, and pack of its per-file tapes.
# Every run must give the same standard output (a dialogue's transcript),
# standard error, exit status and files left in its folder. Prints the counts
# of runs that agree and differ per kind, names every run that differs and
# what differs, and exits 1 if any does (2 for a usage error). The work folder
# is removed when all agree and kept otherwise (KESTREL_COMPARE_KEEP=1 keeps
# it always).
set -euo pipefail
export LC_ALL=C

Usage() {
  echo "usage: scripts/compare-outputs.sh REF_KESTREL NEW_KESTREL [COUNT]" >&2
  exit 2
}
(($# == 2 || $# == 3)) || Usage
count=${3:-300}
[[ $count =~ ^[0-9]+$ ]] || Usage
for program in "$1" "$2"; do
  if [ ! -x "$program" ] || [ -d "$program" ]; then
    echo "compare-outputs.sh: $program is not a program" >&2
    exit 2
  fi
done
ref=$(realpath "$1")
new=$(realpath "$2")
make_cartridge=$(dirname "$new")/make_cartridge
if [ ! -x "$make_cartridge" ]; then
  echo "compare-outputs.sh: no make_cartridge beside $new" >&2
  exit 2
fi

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
start=$SECONDS
work=$root/build-compare
rm -rf "$work"
mkdir -p "$work/ref" "$work/new"
source scripts/side-by-side.sh

echo "== reference: $ref"
echo "== new:       $new"

# The cartridges: the demo and generated ones (c0 to cCOUNT), the bench
# cartridge, and every distinct seed image of the fuzzers.
MakeCartridges "$make_cartridge" "$work" "$count"
"$make_cartridge" bench "$work/cartridges/bench.mdr"
names+=(bench)
"$make_cartridge" seeds "$work/seeds"
seed_images=0
for seed in "$work"/seeds/*; do
  name=s-$(basename "$seed")
  name=${name%-[0-9]}  # kinds-1, kinds-2 and kinds-3 are one image
  [ -f "$work/cartridges/$name.mdr" ] && continue
  tail -c +2 "$seed" >"$work/cartridges/$name.mdr"
  names+=("$name")
  seed_images=$((seed_images + 1))
done
echo "== ${#names[@]} cartridges: the demo and bench cartridges, $seed_images seed images of" \
  "the fuzzers and $count made at random (make_cartridge random 1 to $count)"

PrepareSides "$work" ref new

# Each cartridge alone: a folder of its own per side, holding the image.
each_runs=(convert strip catalog check json pack pack-files)
for side in ref new; do
  for name in "${names[@]}"; do
    mkdir -p "$work/$side/each/$name"
    cp "$work/cartridges/$name.mdr" "$work/$side/each/$name/"
  done
done

# Runs the commands of each_runs on every cartridge alone with the program $1
# in the tree $2; exit statuses are lines "NAME-RUN STATUS" of its statuses.
RunEach() {
  local kestrel=$1 tree=$2 name run status
  for name in "${names[@]}"; do
    for run in "${each_runs[@]}"; do
      (
        cd "$tree/each/$name"
        shopt -s nullglob
        case $run in
          convert) arguments=(convert -o converted "$name.mdr") ;;
          strip) arguments=(convert --strip-syntax -o stripped "$name.mdr") ;;
          catalog) arguments=(catalog "$name.mdr") ;;
          check) arguments=(check "$name.mdr") ;;
          json) arguments=(check --json "$name.mdr") ;;
          pack) arguments=(pack -o packed.mdr "converted/$name/tape.tap") ;;
          # The file tapes in the order of the files (NN has leading zeros).
          pack-files) arguments=(pack -o files.mdr converted/"$name"/[0-9]*.tap) ;;
        esac
        exec "$kestrel" "${arguments[@]}" >"$run.out" 2>"$run.err" </dev/null
      ) && status=0 || status=$?
      echo "$name-$run $status" >>"$tree/statuses"
    done
  done
}

runs=$((${#dialogues[@]} + ${#cli_runs[@]} + ${#names[@]} * ${#each_runs[@]}))
echo "== $runs runs of each program: ${#dialogues[@]} dialogues, ${#cli_runs[@]} command lines" \
  "over all the cartridges, ${#each_runs[@]} commands on each cartridge alone"
for side in ref new; do
  program=$ref
  [ "$side" = new ] && program=$new
  (RunSide "$program" "$work/$side" && RunEach "$program" "$work/$side") &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

# --- the comparison ------------------------------------------------------------

# What differs, per run: differs[RUN] is "what; what...".
declare -A differs=()
Differs() { differs[$1]+="${differs[$1]:+; }$2"; }

# The run a path of a side's tree (relative to it) belongs to, in REPLY.
RunOfPath() {
  local path=$1 folder rest first
  IFS=/ read -r folder rest <<<"$path"
  first=${rest%%/*}
  case $folder in
    dialogue) REPLY=$first ;;
    cli | each)
      local prefix=cli
      if [ "$folder" = each ]; then
        prefix=$first
        rest=${rest#*/}
        first=${rest%%/*}
      fi
      case $first in
        *.out | *.err) REPLY=$prefix-${first%.*} ;;
        converted) REPLY=$prefix-convert ;;
        stripped) REPLY=$prefix-strip ;;
        packed.mdr) REPLY=$prefix-pack ;;
        files.mdr) REPLY=$prefix-pack-files ;;
        failed) REPLY=$prefix-missing ;;
        *) REPLY=$prefix-other ;;
      esac
      ;;
    *) REPLY=other ;;
  esac
}

# The exit statuses, run by run, in the order run on both sides.
while IFS=' ' read -r run_ref status_ref run_new status_new; do
  if [ "$run_ref" != "$run_new" ]; then
    Differs "$run_ref" "the runs are out of step ($run_new)"
  elif [ "$status_ref" != "$status_new" ]; then
    Differs "$run_ref" "exit status $status_ref in the reference, $status_new in the new"
  fi
done < <(paste -d ' ' "$work/ref/statuses" "$work/new/statuses")

# Every file, in every run's folder (the statuses are compared above).
while IFS= read -r line; do
  case $line in
    "Files $work/ref/"*" differ")
      path=${line#"Files $work/ref/"}
      path=${path%" and $work/new/"*}
      what="$path differs"
      ;;
    "Only in $work/ref"*)
      path=${line#"Only in $work/ref/"}
      path=${path/: //}
      what="$path is missing"
      ;;
    "Only in $work/new"*)
      path=${line#"Only in $work/new/"}
      path=${path/: //}
      what="$path is new"
      ;;
    *)
      path=other
      what=$line
      ;;
  esac
  RunOfPath "$path"
  Differs "$REPLY" "$what"
done < <(diff -rq -x statuses "$work/ref" "$work/new" || true)

# The counts per kind of run.
failed=0
total=0
Count() {
  local kind=$1 passed=0 failures=0 run
  shift
  for run in "$@"; do
    if [ -n "${differs[$run]:-}" ]; then failures=$((failures + 1)); else passed=$((passed + 1)); fi
  done
  printf '  %-54s %5d passed, %d failed\n' "$kind" "$passed" "$failures"
  total=$((total + passed + failures))
  failed=$((failed + failures))
}
echo "== the same stdout, stderr, exit status and files left:"
Count "dialogues (choices 1, 2, 3 and failures)" "${dialogues[@]}"
cli_names=()
for run in "${cli_runs[@]}"; do cli_names+=("cli-${run%%|*}"); done
Count "command lines over all the cartridges" "${cli_names[@]}"
for run in "${each_runs[@]}"; do
  case $run in
    convert) kind="convert" ;;
    strip) kind="convert --strip-syntax" ;;
    catalog) kind="catalog" ;;
    check) kind="check" ;;
    json) kind="check --json" ;;
    pack) kind="pack of the converted tape.tap" ;;
    pack-files) kind="pack of the converted per-file tapes" ;;
  esac
  Count "$kind on each cartridge" "${names[@]/%/-$run}"
done
# Anything found outside the runs' own files (a stray file, an extra folder).
stray=0
for run in "${!differs[@]}"; do
  case $run in *-other | other) stray=$((stray + 1)) ;; esac
done
if ((stray)); then
  failed=$((failed + stray))
  echo "  files outside any run's outputs differ"
fi

if ((failed)); then
  echo "== $((total - failed)) passed, $failed failed: the programs differ" >&2
  shown=0
  for run in $(printf '%s\n' "${!differs[@]}" | sort -V); do
    echo "   $run: ${differs[$run]}" | cut -c1-300 >&2
    shown=$((shown + 1))
    if ((shown == 40)); then
      echo "   ... and $((${#differs[@]} - shown)) more" >&2
      break
    fi
  done
  echo "   the runs' trees are kept in $work/ref and $work/new" >&2
  exit 1
fi
[ "${KESTREL_COMPARE_KEEP:-0}" = 1 ] || rm -rf "$work"
echo "== $total passed, 0 failed in $((SECONDS - start)) s: the outputs are byte-identical"
