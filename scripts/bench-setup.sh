# Sourced by the benchmark scripts: builds a release KESTREL and the
# cartridge maker with the preset $1 (bench or bench-cli) in $root/build-$1
# and enters an empty scratch folder, build-$1/run, removed at the end unless
# KESTREL_BENCH_KEEP=1. Sets build (the build folder), work (the scratch
# folder) and kestrel (the program).
# shellcheck shell=bash
source scripts/presets.sh
SetUpBench() {
  build=$root/build-$1
  work=$build/run
  kestrel=$build/kestrel

  echo "== building a release KESTREL in build-$1"
  ConfigurePreset "$1" >/dev/null
  cmake --build "$build" --target kestrel make_cartridge -j "$(nproc 2>/dev/null || echo 2)" \
    >/dev/null

  rm -rf "$work"
  mkdir -p "$work"
  [[ ${KESTREL_BENCH_KEEP:-0} == 1 ]] || trap 'cd "$root" && rm -rf "$work"' EXIT
  cd "$work"
}
