#!/usr/bin/env bash
# Builds KESTREL and runs every test: the suite with warnings as errors, the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# fuzzing run. Run from anywhere. As root it first installs the Debian
# packages the build and the tests use: the libraries (CLI11, nlohmann-json,
# GoogleTest, libspectrum for an independent reader of cartridge images), the
# tools the tests drive (fuse-emulator-utils for tzxlist and listbasic, tmux,
# man-db), clang and its fuzzer runtime, ninja and ccache for speed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
start=$SECONDS

source scripts/packages.sh
source scripts/presets.sh
InstallPackages "${KESTREL_BUILD_PACKAGES[@]}" libgtest-dev libgmock-dev libspectrum-dev \
  fuse-emulator-utils tmux man-db clang libclang-rt-14-dev ccache

jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local preset=$1 dir=$2
  echo "== building $dir"
  ConfigurePreset "$preset" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== testing $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite tested build
run_suite asan build-asan

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh "${KESTREL_FUZZ_SECONDS:-90}"
fi
# The Windows program, cross-built and run under wine against the Linux one
# (KESTREL_SKIP_WINDOWS=1 skips it).
bash scripts/test-windows.sh
echo "== all tests passed in $((SECONDS - start)) s"
