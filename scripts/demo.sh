#!/usr/bin/env bash
# Builds the program if needed and runs it on a demo cartridge the project
# makes itself. Works from any directory: everything is relative to the
# repository root, found from this script's own location. Arguments are passed
# on to the program.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh
InstallPackages "${KESTREL_BUILD_PACKAGES[@]}"

if [[ ! -f build/CMakeCache.txt ]]; then
  # The program alone (the preset "program"); the test command configures the
  # same folder with the tests (the preset "tested") when it runs.
  cmake --preset program >/dev/null
fi
# Ninja rebuilds only what is missing or stale.
cmake --build build --target kestrel make_cartridge

mkdir -p demo
build/make_cartridge demo demo/demo.mdr
cd demo
exec ../build/kestrel "$@"
