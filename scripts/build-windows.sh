#!/usr/bin/env bash
# Cross-builds KESTREL for 64-bit Windows: build-windows/kestrel.exe, one
# statically linked file that needs no DLL beyond the system's own. With
# KESTREL_WINDOWS_TESTS=ON (as scripts/test-windows.sh sets) the unit tests
# are built too, as kestrel_tests.exe. As root it first installs the
# cross compiler (the MinGW-w64 variant with POSIX threads), wine to run the
# result, and the header-only libraries the program uses.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

source scripts/packages.sh
InstallPackages cmake ninja-build g++-mingw-w64-x86-64-posix libcli11-dev nlohmann-json3-dev \
  googletest wine64 wine

dir=${KESTREL_WINDOWS_BUILD_DIR:-build-windows}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
# -O2 as the Linux build has: GCC 12 at -O3 reports overlapping copies inside
# std::string that cannot happen (-Wrestrict), which -Werror would stop at.
cmake -S . -B "$dir" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DKESTREL_TESTS="${KESTREL_WINDOWS_TESTS:-OFF}" \
  -DKESTREL_WERROR=ON >/dev/null
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)"
echo "== built $dir/kestrel.exe"
