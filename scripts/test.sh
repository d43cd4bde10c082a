#!/usr/bin/env bash
# Builds KESTREL and runs every test: the suite with warnings as errors, the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# fuzzing run. Run from anywhere; as root it installs the Debian packages the
# tests use (fuse-emulator-utils for tzxlist and listbasic, tmux).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

packages=()
command -v tzxlist >/dev/null 2>&1 && command -v listbasic >/dev/null 2>&1 ||
  packages+=(fuse-emulator-utils)
command -v tmux >/dev/null 2>&1 || packages+=(tmux)
if ((${#packages[@]})); then
  if [ "$(id -u)" = 0 ]; then
    echo "== installing ${packages[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${packages[@]}" >/dev/null
  else
    echo "== missing ${packages[*]}: install them (apt-get install ${packages[*]}); the tests that use them will fail" >&2
  fi
fi

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local dir=$1
  shift
  echo "== building $dir"
  cmake -S . -B "$dir" "${generator[@]}" -DKESTREL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== testing $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build
run_suite build-asan -DKESTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh "${KESTREL_FUZZ_SECONDS:-90}"
fi
echo "== all tests passed"
