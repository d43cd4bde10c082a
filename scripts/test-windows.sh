#!/usr/bin/env bash
# Tests the Windows program under wine: cross-builds kestrel.exe and the unit
# tests that make sense on Windows (build-win-tests), runs the tests, then runs
# kestrel.exe and the Linux build on the same inputs and requires the same
# bytes from both:
#   - the piped dialogue (choices 1, 2 and 3, each in a folder of its own
#     holding cart.mdr) on the demo cartridge and on generated ones: the
#     transcript on standard output, the exit status, and the folder
#     afterwards (catalog.txt, tape.tap, tap&data/...);
#   - the command line: convert (with and without --strip-syntax), catalog,
#     check and check --json over all the cartridges at once, pack, and runs
#     that fail (a missing image, a folder, a usage error): standard output,
#     standard error, exit status and every file written.
# Then it runs kestrel.exe on paths only Windows has (backslashes, drive
# letters, a path rooted at the current drive's \) and checks that each
# makes the folder or image the README names, in the place it names.
# The Linux program is taken from build (KESTREL_LINUX_BUILD_DIR), built when
# missing. KESTREL_WINDOWS_CARTRIDGES sets how many generated cartridges
# (default 300). The Windows build is made in build-win-tests
# (KESTREL_WINDOWS_TEST_DIR). KESTREL_SKIP_WINDOWS=1 skips it all.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [ "${KESTREL_SKIP_WINDOWS:-0}" = 1 ]; then
  echo "== Windows tests skipped (KESTREL_SKIP_WINDOWS=1)"
  exit 0
fi
start=$SECONDS
root=$PWD
count=${KESTREL_WINDOWS_CARTRIDGES:-300}
linux_dir=${KESTREL_LINUX_BUILD_DIR:-build}
windows_dir=${KESTREL_WINDOWS_TEST_DIR:-build-win-tests}

# The Linux program and the cartridge maker.
source scripts/packages.sh
source scripts/presets.sh
InstallPackages "${KESTREL_BUILD_PACKAGES[@]}"
if [ ! -f "$linux_dir/CMakeCache.txt" ]; then
  ConfigurePreset program -B "$linux_dir" >/dev/null
fi
cmake --build "$linux_dir" --target kestrel make_cartridge >/dev/null 2>&1 ||
  cmake --build "$linux_dir" --target kestrel make_cartridge
linux_kestrel=$root/$linux_dir/kestrel
make_cartridge=$root/$linux_dir/make_cartridge

KESTREL_WINDOWS_TESTS=ON KESTREL_WINDOWS_BUILD_DIR=$windows_dir bash scripts/build-windows.sh
windows_kestrel=$root/$windows_dir/kestrel.exe

# One wine prefix of the build's own, and one wine server kept running for
# every run below: starting it is what makes a first run slow.
export WINEPREFIX=$root/$windows_dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine cmd /c exit >/dev/null 2>&1 || true  # makes the prefix the first time
wineserver -p 2>/dev/null || true  # kept running, or already running
trap 'wineserver -k 2>/dev/null || true' EXIT
echo "== wine ready in $((SECONDS - start)) s"

# A path as Windows programs under wine see it.
WindowsPath() { printf 'Z:%s' "${1//\//\\}"; }

echo "== unit tests under wine"
wine "$root/$windows_dir/kestrel_tests.exe" --gtest_brief=1

# The demo and generated cartridges, the dialogues and the command lines
# (scripts/side-by-side.sh), run by the Linux build here.
source scripts/side-by-side.sh
work=$root/$windows_dir/end-to-end
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
MakeCartridges "$make_cartridge" "$work" "$count"
PrepareSides "$work" linux windows

echo "== ${#dialogues[@]} dialogues and ${#cli_runs[@]} command lines on Linux"
RunSide "$linux_kestrel" "$work/linux"

# Paths in the forms only Windows has, which the Linux build cannot be given
# byte for byte: each run works in a folder of its own holding carts/games.mdr
# (the demo cartridge) and tapes/Games.TAP (its tape), and must leave the
# folder as the expected one is: what the README says the command makes,
# made by the Linux build from the same cartridge or tape, in the place and
# under the name the README gives. Z: is wine's drive for /, and the drive
# the runs are on, so that a path from / is one rooted at the current drive.
paths=$work/paths
BackslashPath() { printf '%s' "${1//\//\\}"; }
# label|arguments|what the run makes: a conversion's folder or a packed image
path_runs=(
  "backslash|convert carts\\games.mdr|games"
  "drive|convert -o out $(WindowsPath "$paths/windows/drive/carts/games.mdr")|out/games"
  "drive-folder|convert -o Z:out Z:carts\\games.mdr|out/games"
  "rooted|convert -o out $paths/windows/rooted/carts/games.mdr|out/games"
  "rooted-backslash|convert -o out $(BackslashPath "$paths/windows/rooted-backslash/carts/games.mdr")|out/games"
  "pack|pack tapes\\Games.TAP|Games.mdr"
  "pack-drive|pack -o tapes\\new.mdr $(WindowsPath "$paths/windows/pack-drive/tapes/Games.TAP")|tapes/new.mdr"
  "pack-drive-folder|pack -o Z:drive.mdr Z:tapes\\Games.TAP|drive.mdr"
  "pack-rooted|pack $paths/windows/pack-rooted/tapes/Games.TAP|Games.mdr"
)
for run in "${path_runs[@]}"; do
  label=${run%%|*}
  made=${run##*|}
  for side in windows expected; do
    mkdir -p "$paths/$side/$label/carts" "$paths/$side/$label/tapes"
    cp "$work/cartridges/c0.mdr" "$paths/$side/$label/carts/games.mdr"
    cp "$work/linux/cli/converted/c0/tape.tap" "$paths/$side/$label/tapes/Games.TAP"
  done
  expected=$paths/expected/$label
  mkdir -p "$(dirname "$expected/$made")" "$paths/logs"
  if [[ $made == *.mdr ]]; then
    "$linux_kestrel" pack -o "$expected/$made" "$expected/tapes/Games.TAP" >/dev/null
  else
    cp -r "$work/linux/cli/converted/c0" "$expected/$made"
  fi
done

# The same runs by kestrel.exe, from batch files: two at once, one wine
# session each.
echo "== the same under wine"
exe=$(WindowsPath "$windows_kestrel")
batches=()
for part in 0 1; do
  batch=$work/part$part.bat
  batches+=("$batch")
  echo '@echo off' >"$batch"
done
# Status 9009 is cmd's own: the program could not be started at all, which
# wine now and then fails to do under load. Such a run is made once more (it
# has written nothing, since it never ran); the program itself never exits
# with 9009.
Retry() {
  echo "if \"%ERRORLEVEL%\"==\"9009\" ("
  echo "  echo wine could not start kestrel.exe for $1, trying again 1>&2"
  echo "  $2"
  echo ")"
}
index=0
for case in "${dialogues[@]}"; do
  {
    echo "cd /d \"$(WindowsPath "$work/windows/dialogue/$case")\""
    echo "\"$exe\" < input > transcript"
    Retry "$case" "\"$exe\" < input > transcript"
    echo "echo $case %ERRORLEVEL% >> \"$(WindowsPath "$work/windows/statuses-$((index % 2))")\""
  } >>"${batches[$((index % 2))]}"
  index=$((index + 1))
done
for run in "${cli_runs[@]}"; do
  label=${run%%|*}
  {
    echo "cd /d \"$(WindowsPath "$work/windows/cli")\""
    echo "\"$exe\" ${run#*|} > $label.out 2> $label.err"
    Retry "cli-$label" "\"$exe\" ${run#*|} > $label.out 2> $label.err"
    echo "echo cli-$label %ERRORLEVEL% >> \"$(WindowsPath "$work/windows/statuses-cli")\""
  } >>"${batches[1]}"
done
for run in "${path_runs[@]}"; do
  label=${run%%|*}
  arguments=${run#*|}
  arguments=${arguments%|*}
  {
    echo "cd /d \"$(WindowsPath "$paths/windows/$label")\""
    logs="> \"$(WindowsPath "$paths/logs/$label.out")\" 2> \"$(WindowsPath "$paths/logs/$label.err")\""
    echo "\"$exe\" $arguments $logs"
    Retry "path-$label" "\"$exe\" $arguments $logs"
    echo "echo $label %ERRORLEVEL% >> \"$(WindowsPath "$paths/statuses")\""
  } >>"${batches[0]}"
done
# A batch ends with the last run's exit status; the statuses are compared
# below instead.
for batch in "${batches[@]}"; do echo 'exit /b 0' >>"$batch"; done
wine_start=$SECONDS
pids=()
for batch in "${batches[@]}"; do
  wine cmd /c "$(WindowsPath "$batch")" </dev/null &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
echo "== $((${#dialogues[@]} + ${#cli_runs[@]} + ${#path_runs[@]})) runs under wine in $((SECONDS - wine_start)) s"

# The exit statuses in the Linux file's form and order.
for case in "${dialogues[@]}"; do
  grep -h "^$case " "$work/windows/statuses-0" "$work/windows/statuses-1" || echo "$case none"
done | tr -d '\r' | sed 's/ *$//' >"$work/windows/statuses"
tr -d '\r' <"$work/windows/statuses-cli" | sed 's/ *$//' >>"$work/windows/statuses"
rm "$work/windows/statuses-0" "$work/windows/statuses-1" "$work/windows/statuses-cli"

if ! diff -r "$work/linux" "$work/windows" >"$work/differences"; then
  echo "== kestrel.exe differs from the Linux build:" >&2
  head -50 "$work/differences" >&2
  exit 1
fi
# The Windows paths: every run succeeded and left its folder as expected.
for run in "${path_runs[@]}"; do echo "${run%%|*} 0"; done >"$paths/statuses-expected"
if ! tr -d '\r' <"$paths/statuses" | sed 's/ *$//' | diff "$paths/statuses-expected" - >&2 ||
  ! diff -r "$paths/expected" "$paths/windows" >&2; then
  echo "== kestrel.exe took a Windows path wrongly (above: expected, then kestrel.exe's;" \
    "its messages are in $paths/logs)" >&2
  exit 1
fi

files=$(find "$work/linux" -type f | wc -l)
echo "== Windows: ${#dialogues[@]} dialogues and ${#cli_runs[@]} command lines byte-identical" \
  "to Linux ($files files, exit statuses included), ${#path_runs[@]} runs on Windows paths" \
  "as expected, in $((SECONDS - start)) s"
