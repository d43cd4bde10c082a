# Sourced by scripts/test-windows.sh and scripts/compare-outputs.sh: the runs
# that put two builds of KESTREL side by side on the same inputs, each side in
# a tree of its own under one work folder, so that the trees can be compared
# byte for byte afterwards.
#
#   MakeCartridges MAKE_CARTRIDGE WORK COUNT
#       WORK/cartridges/c0.mdr, the demo cartridge, and c1.mdr to cCOUNT.mdr,
#       made at random from the seeds 1 to COUNT; sets names=(c0 c1 ...).
#       More images may be put beside them and named in `names` before the
#       sides are prepared.
#   PrepareSides WORK SIDE...
#       For each side, WORK/SIDE/dialogue/CASE/ holding cart.mdr and the
#       piped input of each dialogue (choices 1, 2 and 3 on every cartridge
#       named, and two that end in the failure stop), and WORK/SIDE/cli/
#       holding every cartridge and a folder named as one. Sets dialogues (the
#       CASE names) and cli_runs ("LABEL|ARGUMENTS": the command lines run in
#       cli/, over all the cartridges at once, and ones that fail).
#   RunSide KESTREL WORK/SIDE
#       Runs every dialogue and command line with the program KESTREL (a
#       program of this system): a dialogue's transcript is dialogue/CASE/
#       transcript, a command line's standard output and error cli/LABEL.out
#       and cli/LABEL.err, and every exit status a line "CASE STATUS" (for a
#       command line "cli-LABEL STATUS") of WORK/SIDE/statuses, in the order
#       run.
# shellcheck shell=bash

MakeCartridges() {
  local make_cartridge=$1 work=$2 count=$3 seed
  mkdir -p "$work/cartridges"
  names=(c0)
  "$make_cartridge" demo "$work/cartridges/c0.mdr"
  for seed in $(seq 1 "$count"); do
    "$make_cartridge" random "$seed" "$work/cartridges/c$seed.mdr"
    names+=("c$seed")
  done
}

PrepareSides() {
  local work=$1 name choice case side
  shift
  # The dialogue: a folder per cartridge and choice, the same on every side.
  dialogues=()
  for name in "${names[@]}"; do
    for choice in 1 2 3; do
      case=$name-$choice
      dialogues+=("$case")
      for side in "$@"; do
        mkdir -p "$work/$side/dialogue/$case"
        cp "$work/cartridges/$name.mdr" "$work/$side/dialogue/$case/cart.mdr"
        printf '%s\ncart\n\n' "$choice" >"$work/$side/dialogue/$case/input"
      done
    done
  done
  # Dialogues that end in the failure stop: no such cartridge (53), a folder
  # named as one (75).
  for side in "$@"; do
    mkdir -p "$work/$side/dialogue/missing" "$work/$side/dialogue/folder/cart.mdr"
    printf '2\nnosuch\n\n' >"$work/$side/dialogue/missing/input"
    printf '3\ncart\n\n' >"$work/$side/dialogue/folder/input"
  done
  dialogues+=(missing folder)
  # The command line: all the cartridges in one folder, a tape to pack, a
  # folder where an image is expected.
  for side in "$@"; do
    mkdir -p "$work/$side/cli/folder.mdr"
    for name in "${names[@]}"; do cp "$work/cartridges/$name.mdr" "$work/$side/cli/"; done
  done
  local images=("${names[@]/%/.mdr}")
  cli_runs=(
    "convert|convert -o converted ${images[*]}"
    "strip|convert --strip-syntax -o stripped ${images[*]}"
    "catalog|catalog ${images[*]}"
    "check|check ${images[*]}"
    "json|check --json ${images[*]}"
    "pack|pack -o packed.mdr --label demo converted/c0/tape.tap"
    "pack-again|pack -o packed.mdr converted/c0/tape.tap"
    "format|format --sectors 200 --label edits edited.mdr"
    "add|add edited.mdr converted/c0/tape.tap"
    "add-again|add edited.mdr converted/c0/tape.tap"
    "rename|rename edited.mdr screen picture"
    "remove|remove --backup edited.mdr code \"notes\""
    "label|label edited.mdr again"
    "autostart|autostart edited.mdr run none"
    "extract|extract -o extracted edited.mdr"
    "microdrive|pack --microdrive -o micro.mdr converted/c0/tape.tap"
    "list|list c0.mdr"
    "tzx|convert --tzx -o tzx c0.mdr"
    "merge|merge -o merged.mdr c0.mdr edited.mdr c0.mdr"
    "missing|convert -o failed nosuch.mdr nomatch*.mdr c0.mdr"
    "folder|catalog folder.mdr"
    "usage|convert --no-such-option"
  )
}

RunSide() {
  local kestrel=$1 tree=$2 case run label status arguments
  for case in "${dialogues[@]}"; do
    (cd "$tree/dialogue/$case" && "$kestrel" <input >transcript) && status=0 || status=$?
    echo "$case $status" >>"$tree/statuses"
  done
  for run in "${cli_runs[@]}"; do
    label=${run%%|*}
    read -ra arguments <<<"${run#*|}"
    (cd "$tree/cli" && "$kestrel" "${arguments[@]}" >"$label.out" 2>"$label.err") &&
      status=0 || status=$?
    echo "cli-$label $status" >>"$tree/statuses"
  done
}
