# Sourced by the scripts: InstallPackages PACKAGE... installs the Debian
# packages that are missing when run as root, and names them otherwise.
InstallPackages() {
  local need=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      need+=("$package")
  done
  ((${#need[@]})) || return 0
  if [ "$(id -u)" = 0 ]; then
    echo "== installing ${need[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "== missing ${need[*]}: install them (apt-get install ${need[*]})" >&2
  fi
}

# What building the program needs.
KESTREL_BUILD_PACKAGES=(cmake g++ ninja-build libcli11-dev nlohmann-json3-dev libpng-dev)
