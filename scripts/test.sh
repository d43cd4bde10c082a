#!/usr/bin/env bash
# Builds KESTREL and runs every test: the source's formatting, the suite with
# warnings as errors, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzzing run and the Windows program
# under wine. Run from anywhere:
#   scripts/test.sh            everything (about 15 minutes on 2 cores)
#   scripts/test.sh --quick    the formatting and the suite in build only
# As root it first installs the Debian packages the build and the tests use:
# the libraries (CLI11, nlohmann-json, GoogleTest, libspectrum for an
# independent reader of cartridge images), the tools the tests drive
# (fuse-emulator-utils for tzxlist and listbasic, fuse-emulator-sdl for an
# emulated Spectrum with an Interface 1, zmakebas, tmux, man-db), clang and its
# fuzzer runtime, clang-format, ninja and ccache for speed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
start=$SECONDS

quick=0
case "$*" in
  "") ;;
  --quick) quick=1 ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

source scripts/packages.sh
source scripts/presets.sh
InstallPackages "${KESTREL_BUILD_PACKAGES[@]}" libgtest-dev libgmock-dev libspectrum-dev \
  fuse-emulator-utils fuse-emulator-sdl zmakebas tmux man-db clang libclang-rt-14-dev \
  clang-format ccache

jobs=$(nproc 2>/dev/null || echo 2)

# Every tracked C++ file of src/, tests/ and tools/ as .clang-format lays it
# out; `clang-format -i FILE...` mends the files named.
check_format() {
  echo "== checking the formatting"
  local files=()
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- 'src/*.cc' 'src/*.h' 'tests/*.cc' 'tests/*.h' \
      'tools/*.cc' 'tools/*.h')
  else
    mapfile -t files < <(find src tests tools -name '*.cc' -o -name '*.h' | sort)
  fi
  clang-format --dry-run -Werror "${files[@]}"
}

run_suite() {
  local preset=$1 dir=$2
  echo "== building $dir"
  ConfigurePreset "$preset" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== testing $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

check_format
run_suite tested build
if ((quick)); then
  echo "== quick tests passed in $((SECONDS - start)) s (scripts/test.sh alone adds the" \
    "sanitizer build, fuzzing and Windows)"
  exit 0
fi
run_suite asan build-asan

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh "${KESTREL_FUZZ_SECONDS:-90}"
fi
# The Windows program, cross-built and run under wine against the Linux one
# (KESTREL_SKIP_WINDOWS=1 skips it).
bash scripts/test-windows.sh
echo "== all tests passed in $((SECONDS - start)) s"
