// Runs the emulator world's own tools on files the tests made, so that they
// are read by a program other than this one: tzxlist and listbasic from the
// Debian package fuse-emulator-utils for tape images, zmakebas for listings.
#ifndef KESTREL_TESTS_SUPPORT_FUSE_TOOLS_H_
#define KESTREL_TESTS_SUPPORT_FUSE_TOOLS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::testing {

// What a test says when the tools are not there.
inline constexpr std::string_view kFuseToolsHint = "install the Debian package fuse-emulator-utils";

inline constexpr std::string_view kZmakebasHint = "install the Debian package zmakebas";

struct ToolRun {
  // Why the tool did not run to a clean end: not installed (with the hint),
  // not startable, killed, or a non-zero exit status. Empty on success.
  std::string error;
  std::string output;    // what the tool wrote to standard output
  std::string errors;    // what it wrote to standard error
  bool missing = false;  // the tool is not installed
  bool ok() const { return error.empty(); }
};

// The full path of the program `tool` from PATH, or "" when no folder
// holds it.
std::string FindOnPath(std::string_view tool);

// Runs `tool` (looked up on PATH) with `arguments`, no shell involved, with no
// input, and waits at most a minute for it; `hint` says how to install it.
ToolRun RunTool(std::string_view tool, const std::vector<std::string>& arguments,
                std::string_view hint);

inline ToolRun RunFuseTool(std::string_view tool, const std::vector<std::string>& arguments) {
  return RunTool(tool, arguments, kFuseToolsHint);
}

// "tzxlist FILE": the blocks of a tape image with their checksums and decoded
// headers.
inline ToolRun Tzxlist(const std::string& path) { return RunFuseTool("tzxlist", {path}); }

// "listbasic FILE": the listing of the first BASIC program on a tape image.
inline ToolRun Listbasic(const std::string& path) { return RunFuseTool("listbasic", {path}); }

// "zmakebas -r -o - FILE": the program bytes zmakebas makes of the listing
// FILE, without a tape header.
inline ToolRun Zmakebas(const std::string& path) {
  return RunTool("zmakebas", {"-r", "-o", "-", path}, kZmakebasHint);
}

// One block of tzxlist's listing: the lines after its "--= Block #N =--"
// line, each with the blanks at both ends removed, empty lines left out.
struct TzxBlock {
  std::vector<std::string> lines;
  // The text after "label: " on the first line that starts so; "" if none.
  std::string Field(std::string_view label) const;
  bool HasLine(std::string_view line) const;
};

std::vector<TzxBlock> ParseTzxlist(std::string_view output);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_FUSE_TOOLS_H_
