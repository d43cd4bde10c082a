# Sourced by the scripts: ConfigurePreset PRESET [CMAKE ARGUMENT...]
# configures the build of a preset in CMakePresets.json, run from the
# repository root. The presets build with Ninja; where it is not installed,
# the build takes CMake's default generator (CMAKE_GENERATOR, or Unix
# Makefiles) instead. Arguments after the preset add to it or override it
# (-B DIR puts the build elsewhere).
# shellcheck shell=bash
ConfigurePreset() {
  local preset=$1 generator=()
  shift
  command -v ninja >/dev/null 2>&1 || generator=(-G "${CMAKE_GENERATOR:-Unix Makefiles}")
  cmake --preset "$preset" "${generator[@]}" "$@"
}
