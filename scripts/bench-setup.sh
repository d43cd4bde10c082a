# Sourced by the benchmark scripts: builds a release KESTREL and the
# cartridge maker in $root/$1 (for example build-bench) and enters an empty
# scratch folder, $1/run, removed at the end unless KESTREL_BENCH_KEEP=1.
# Sets build (the build folder), work (the scratch folder) and kestrel (the
# program).
# shellcheck shell=bash
SetUpBench() {
  build=$root/$1
  work=$build/run
  kestrel=$build/kestrel

  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  echo "== building a release KESTREL in $1"
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DKESTREL_TESTS=OFF \
    >/dev/null
  cmake --build "$build" --target kestrel make_cartridge -j "$(nproc 2>/dev/null || echo 2)" \
    >/dev/null

  rm -rf "$work"
  mkdir -p "$work"
  [[ ${KESTREL_BENCH_KEEP:-0} == 1 ]] || trap 'cd "$root" && rm -rf "$work"' EXIT
  cd "$work"
}
