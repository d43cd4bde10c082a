# CLI11 and nlohmann-json for a cross build: both are header-only, so the build
# machine's copies serve any target. Its include folder cannot be searched as
# a whole (its C library headers would take the place of the target's), so
# the two libraries' folders are copied into the build tree and used from
# there, under the target names their packages give.
set(KESTREL_HOST_INCLUDE "/usr/include" CACHE PATH "Where the build machine keeps CLI11 and nlohmann-json")
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(library CLI nlohmann)
  if(NOT EXISTS ${KESTREL_HOST_INCLUDE}/${library})
    message(FATAL_ERROR "${KESTREL_HOST_INCLUDE}/${library} is missing: install libcli11-dev and nlohmann-json3-dev")
  endif()
  file(COPY ${KESTREL_HOST_INCLUDE}/${library} DESTINATION ${host_headers})
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_headers})
