#!/usr/bin/env bash
# Makes the release packages in dist/:
#   kestrel-VERSION-linux-x64.tar.gz   bin/kestrel, share/man/man1/kestrel.1,
#                                      share/doc/kestrel/{README.md,LICENSE}
#   kestrel-VERSION-windows-x64.zip    kestrel.exe, README.md, LICENSE and
#                                      kestrel.txt, the manual page as text
# Each is built in a folder of its own (build-package-linux, build-windows)
# and packed by CPack from the install rules. As root it installs what it
# needs first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
source scripts/packages.sh
source scripts/presets.sh
InstallPackages "${KESTREL_BUILD_PACKAGES[@]}" groff-base

mkdir -p dist

echo "== Linux package"
ConfigurePreset package-linux >/dev/null
cmake --build build-package-linux --target kestrel
(cd build-package-linux && cpack -B "$root/dist" >/dev/null)

echo "== Windows package"
bash scripts/build-windows.sh
# The page as plain ASCII text with Windows line ends, for any editor.
groff -man -Tascii -P-c man/kestrel.1 | col -bx | sed 's/$/\r/' >build-windows/kestrel.txt
ConfigurePreset windows -DKESTREL_MANUAL_TEXT="$root/build-windows/kestrel.txt" >/dev/null
(cd build-windows && cpack -B "$root/dist" >/dev/null)

rm -rf dist/_CPack_Packages
ls -l dist/kestrel-*
