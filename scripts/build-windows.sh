#!/usr/bin/env bash
# Cross-builds KESTREL for 64-bit Windows: build-windows/kestrel.exe, one
# statically linked file that needs no DLL beyond the system's own (the
# preset "windows"). With KESTREL_WINDOWS_TESTS=ON (as scripts/test-windows.sh
# sets) the unit tests are built too, as kestrel_tests.exe (the preset
# "win-tests"); KESTREL_WINDOWS_BUILD_DIR puts the build in another folder
# than build-windows. As root it first installs the cross compiler (the
# MinGW-w64 variant with POSIX threads), wine to run the result, and the
# header-only libraries the program uses.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source scripts/packages.sh
source scripts/presets.sh
InstallPackages cmake ninja-build g++-mingw-w64-x86-64-posix libcli11-dev nlohmann-json3-dev \
  googletest wine64 wine

dir=${KESTREL_WINDOWS_BUILD_DIR:-build-windows}
tests=${KESTREL_WINDOWS_TESTS:-OFF}
case ${tests^^} in
  ON | 1 | TRUE | YES | Y) preset=win-tests ;;
  *) preset=windows ;;
esac
# Both presets build at -O2 as the Linux build does: GCC 12 at -O3 reports
# overlapping copies inside std::string that cannot happen (-Wrestrict), which
# -Werror would stop at.
ConfigurePreset "$preset" -B "$dir" >/dev/null
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)"
echo "== built $dir/kestrel.exe"
