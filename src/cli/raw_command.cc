/*
 * Registers the raw subcommand and runs it. The output path is checked before anything is read.
 * The input goes through WorkOnCartridgeImage, which also reports whether it was a raw image. A
 * raw input's bytes, already a cartridge image, are written as they are; a cartridge image is
 * turned into a raw image whose header carries the program, the machine and the local date.
 * Notices about the input reach standard error before any failure message, and the output is
 * written only when reading succeeded.
 */
#include "cli/raw_command.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "cartridge/cartridge_image.h"
#include "cartridge/raw_image.h"
#include "cartridge/sector.h"
#include "cli/image_edit.h"
#include "cli/image_file.h"
#include "platform/path_file.h"
#include "words/plural.h"

namespace kestrel {
namespace {

// Filled by the parser and read by RunRaw; it is held through a shared_ptr so that the run closure
// can still reach it after AddRawCommand returns.
struct RawOptions {
  std::string input;   // a cartridge image or a raw image
  std::string output;  // what it becomes
  bool force = false;  // an existing output is replaced
};

// The local time as a raw image's header keeps it: "2024/05/17 21:04:09".
std::string LocalDate() {
  // When the local time cannot be had or does not fit the 32-byte buffer, the date is left empty
  // rather than failing the conversion.
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  std::array<char, 32> text{};
  if (local == nullptr ||
      std::strftime(text.data(), text.size(), "%Y/%m/%d %H:%M:%S", local) == 0) {
    return "";
  }
  return text.data();
}

// The raw image of a cartridge image, with what it cannot keep told on
// standard error.
std::string RawOf(const std::string& input, std::string_view image) {
  // Each sector named here is only warned about; the conversion goes on and writes it anyway.
  for (const int sector : SectorsUnmarkedForRaw(image)) {
    std::fprintf(stderr,
                 "%s: sector %d: its flags do not mark a header and a record, so it will not "
                 "read back from the raw image\n",
                 input.c_str(), sector);
  }
  // The last byte of a cartridge image is its write-protect flag, which a raw image cannot carry,
  // so only a nonzero one is reported.
  if (const uint8_t write_protect = static_cast<uint8_t>(image.back()); write_protect != 0) {
    std::fprintf(stderr, "%s: its write-protect byte (%d) is not kept: a raw image has none\n",
                 input.c_str(), write_protect);
  }
  return WriteRawImage(image,
                       {std::string("KESTREL ") + KESTREL_VERSION, "Spectrum", LocalDate(), 0});
}

int RunRaw(const RawOptions& options) {
  // The output is looked at first, so that nothing is read for an output
  // that cannot be written.
  if (!NewImageMayBeWritten(options.output, LookAtPath(options.output), options.force)) return 1;
  // These are set inside the callback and are read only when no problem came back.
  std::string written;
  int sectors = 0;
  ImageOrigin origin;
  const Problem problem = WorkOnCartridgeImage(
      options.input,
      [&](const CartridgeImage& image) {
        const std::string_view bytes = image.BytesAt(0, image.length());
        sectors = SectorsIn(bytes);
        // origin.raw is read inside the callback, so WorkOnCartridgeImage must have filled origin
        // by then; it picks the direction of the conversion.
        written = origin.raw ? std::string(bytes) : RawOf(options.input, bytes);
        return Problem::None();
      },
      &origin);
  // Notices are printed even when reading failed, and before the failure message.
  std::fputs(NoticeLines(options.input, origin).c_str(), stderr);
  if (problem) {
    std::fprintf(stderr, "%s: %s\n", options.input.c_str(), problem.words().c_str());
    return 1;
  }
  if (const int status = WriteNewImage(options.output, written, options.force); status != 0) {
    return status;
  }
  std::printf("%s: %s written to %s as a %s\n", options.input.c_str(),
              Plural(sectors, "sector", "sectors").c_str(), options.output.c_str(),
              origin.raw ? "cartridge image" : "raw image");
  // A failed flush of the success line fails the run, so a full or closed standard output is not
  // passed over in silence.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

Subcommand AddRawCommand(CLI::App& app) {
  const auto options = std::make_shared<RawOptions>();
  CLI::App* command = app.add_subcommand(
      "raw", "Turn a cartridge image (.mdr) into a raw image (.rmd), or a raw image back");
  command->add_option("-o,--output", options->output, "The image to write")
      ->required()
      ->type_name("OUT");
  command->add_flag("--force", options->force,
                    "Replace an existing file (written aside, then renamed into place)");
  command->footer(
      "A raw image is told by its header, whatever its name. Reading one, lost blocks and "
      "sectors with bad positions are told on standard error; the latter read as damaged. "
      "Exit status: 0 when the output was written, 1 when it was refused or failed (nothing "
      "is written then), 2 for a usage error.");
  command->add_option("IMAGE", options->input, "The cartridge image or raw image to read")
      ->required()
      ->type_name("");
  return {command, [options] { return RunRaw(*options); }};
}

}  // namespace kestrel
