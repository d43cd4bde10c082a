/*
 * Registers the "autostart" subcommand, which sets or clears the line a named program starts at on
 * a cartridge image. CLI11 checks the form of LINE through LineOrNone while parsing. RunAutostart
 * then resolves the program name, checks the line's range and hands the edit to EditImage, with a
 * message naming the new line.
 */
#include "cli/autostart_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>

#include "cartridge/cartridge_edit.h"
#include "cli/image_edit.h"
#include "cli/typed_file_name.h"
#include "words/quoted_name.h"

namespace kestrel {
namespace {

struct AutostartOptions {
  ImageEditOptions edit;
  std::string program;
  std::string line;  // digits, or "none"
};

// True only for a nonempty run of ASCII digits. An empty LINE therefore fails the CLI11 check
// rather than reaching std::stoi.
bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// A line or "none", told to CLI11 as it takes the value: "" when it is one.
std::string LineOrNone(const std::string& value) {
  if (value == "none" || AllDigits(value)) return "";
  return "not a line number or none: " + value;
}

int RunAutostart(const AutostartOptions& options) {
  const std::optional<std::string> program = TypedFileName(options.edit.image, options.program);
  if (!program) return 1;
  // Stays empty for "none", which SetAutostartLine receives as no line at all.
  std::optional<int> line;
  if (options.line != "none") {
    // Leading zeros aside, more than four digits make a line out of range,
    // told as it was typed.
    const size_t first = std::min(options.line.find_first_not_of('0'), options.line.size() - 1);
    const std::string digits = options.line.substr(first);
    // At most four significant digits means at most 9999, so std::stoi cannot overflow. A value
    // like "00012345" is refused and reported exactly as typed, zeros included.
    if (digits.size() > 4) {
      std::fprintf(stderr, "%s: line %s for %s is out of range 0-%d\n", options.edit.image.c_str(),
                   options.line.c_str(), QuotedName(*program).c_str(), kMaxProgramLine);
      return 1;
    }
    line = std::stoi(digits);
  }
  const std::string done = "autostart of " + QuotedName(*program) + " " +
                           (line ? "at line " + std::to_string(*line) : std::string("none"));
  return EditImage(
      options.edit, [&](std::string_view image) { return SetAutostartLine(image, *program, line); },
      done);
}

}  // namespace

Subcommand AddAutostartCommand(CLI::App& app) {
  const auto options = std::make_shared<AutostartOptions>();
  CLI::App* command = app.add_subcommand(
      "autostart", "Set the line a program on a cartridge image starts at, or none");
  DescribeImageEdit(*command, options->edit,
                    "The program is named as the catalogue shows it. Only its file header's "
                    "autostart line and the data checksum of its sector change.");
  command->add_option("PROGRAM", options->program, "The program's name")->required()->type_name("");
  command->add_option("LINE", options->line, "A line 0-9999, or none")
      ->required()
      ->type_name("")
      ->check(CLI::Validator(LineOrNone, "", "LINE or none"));
  return {command, [options] { return RunAutostart(*options); }};
}

}  // namespace kestrel
