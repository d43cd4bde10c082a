# The unit tests of the Windows build, run under wine by scripts/test-windows.sh:
# kestrel_tests.exe, from GoogleTest's sources built by the cross compiler.
# The tests that need what only POSIX systems have (fork and exec of the
# built program, pseudo-terminals, tmux, signals, symbolic links, immutable
# files, the Fuse utilities and emulator, libpng) are left out by the list
# below; the tests of the Win32 pieces themselves are in tests/windows.
set(KESTREL_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KESTREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(KESTREL_POSIX_ONLY_TESTS
  tests/cartridge/damaged_cartridge_test.cc
  tests/cartridge/interface1_load_test.cc
  tests/cartridge/interface1_memory_test.cc
  tests/cartridge/microdrive_pack_test.cc
  tests/cartridge/scan_cartridge_test.cc
  tests/cli/catalog_command_test.cc
  tests/cli/check_command_test.cc
  tests/cli/command_line_test.cc
  tests/cli/convert_command_test.cc
  tests/cli/convert_view_test.cc
  tests/cli/edit_commands_test.cc
  tests/cli/edit_kill_test.cc
  tests/cli/extract_command_test.cc
  tests/cli/file_edit_commands_test.cc
  tests/cli/list_command_test.cc
  tests/cli/merge_command_test.cc
  tests/cli/pack_command_test.cc
  tests/cli/raw_command_test.cc
  tests/console/hostile_folder_test.cc
  tests/console/hostile_input_test.cc
  tests/console/menu_test.cc
  tests/console/pipe_keyboard_test.cc
  tests/console/terminal_session_test.cc
  tests/console/terminal_test.cc
  tests/console/transcript_test.cc
  tests/layers_test.cc
  tests/platform/directory_test.cc
  tests/platform/full_disk_test.cc
  tests/syntax/basic_listing_test.cc
  tests/tape/fuse_tools_test.cc
  tests/tape/tape_conversion_test.cc
  tests/support/cli_process.cc
  tests/support/emulated_spectrum.cc
  tests/support/fuse_tools.cc
  tests/support/libspectrum_reader.cc
  tests/support/pipe_fixture.cc
  tests/support/png_reader.cc
  tests/support/process_support.cc
  tests/support/tmux_session.cc)
list(TRANSFORM KESTREL_POSIX_ONLY_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

file(GLOB_RECURSE KESTREL_TEST_SOURCES CONFIGURE_DEPENDS tests/*_test.cc)
list(FILTER KESTREL_TEST_SOURCES EXCLUDE REGEX "/tests/fuzz/")
file(GLOB KESTREL_TEST_SUPPORT CONFIGURE_DEPENDS tests/support/*.cc)
set(KESTREL_WINDOWS_TEST_SOURCES ${KESTREL_TEST_SOURCES} ${KESTREL_TEST_SUPPORT})
list(REMOVE_ITEM KESTREL_WINDOWS_TEST_SOURCES ${KESTREL_POSIX_ONLY_TESTS})

add_executable(kestrel_tests ${KESTREL_WINDOWS_TEST_SOURCES})
target_include_directories(kestrel_tests PRIVATE tests)
target_link_libraries(kestrel_tests PRIVATE kestrel_testkit kestrel_console kestrel_cli
  CLI11::CLI11 nlohmann_json::nlohmann_json gtest gtest_main gmock)
target_link_options(kestrel_tests PRIVATE -static)
target_compile_definitions(kestrel_tests PRIVATE
  KESTREL_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
