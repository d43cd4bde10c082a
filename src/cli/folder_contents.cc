/*
 * Assembles the named files of one cartridge's output folder from a scan held in memory:
 * catalog.txt, tape.tap, and for each file its bytes and tape, plus TZX images, PNG screens and
 * BASIC listings as the extras ask. Names come from NumberedFileName, with a number width that
 * fits the file count. Bytes made here are stored in made_ and listed in files_ beside the scan's
 * own outputs. A PNG that cannot be encoded sets problem_ and stops construction, leaving the
 * contents partial.
 */
#include "cli/folder_contents.h"

#include "cli/safe_file_name.h"
#include "picture/spectrum_screen.h"
#include "platform/png_encoding.h"
#include "syntax/basic_listing.h"
#include "tape/file_header.h"
#include "tape/tzx_image.h"
#include "words/shown_bytes.h"
#include "words/trimmed_name.h"

namespace kestrel {
namespace {

// The archive info every TZX of the cartridge carries.
struct TzxTexts {
  std::string title;
  std::string origin;
  std::string comment;
  TzxArchiveInfo Info() const { return {title, origin, comment}; }
};

// The title is the cartridge name, trimmed and shown as text.
TzxTexts TextsFor(const FolderSource& source) {
  return {ShownBytes(TrimmedName(source.cartridge_name)),
          "Microdrive cartridge " + std::string(source.image_name),
          std::string("converted by KESTREL ") + KESTREL_VERSION};
}

}  // namespace

FolderContents::FolderContents(const MemoryOutputs& outputs, const FolderExtras& extras,
                               const FolderSource& source) {
  files_.push_back({"catalog.txt", outputs.catalogue().text()});
  files_.push_back({"tape.tap", outputs.combined_tape()});
  const TzxTexts tzx_texts = TextsFor(source);
  std::vector<std::string_view> tapes;
  const int width = NumberWidth(static_cast<int>(outputs.files().size()));
  for (const ScannedFile& file : outputs.files()) {
    auto name = [&](std::string_view extension) {
      return NumberedFileName(file.index, width, file.name, extension);
    };
    files_.push_back({name(".bin"), file.extracted});
    if (file.tape) {
      files_.push_back({name(".tap"), *file.tape});
      // Every file's tape is gathered in order for tape.tzx, and each file's own TZX is made from
      // a one-element span over the entry just added.
      tapes.push_back(*file.tape);
      if (extras.tzx) {
        AddMade(name(".tzx"), MakeTzxImage(tzx_texts.Info(), std::span(&tapes.back(), 1)));
      }
    }
    // ScreenOf decides which files are screens, and only --view draws them.
    if (const auto screen = ScreenOf(file.extracted); extras.view && screen) {
      const RgbPicture picture = DrawScreen(*screen, extras.border);
      std::optional<std::string> png = EncodePng(picture.width, picture.height, picture.pixels);
      // An encoding failure stops the loop, so no later file is added.
      if (!png) {
        problem_ = Problem("cannot draw file " + std::to_string(file.index) + " as PNG");
        return;
      }
      AddMade(name(".png"), std::move(*png));
      ++screens_;
    }
    // A program (its file header's type 0) is listed as zmakebas reads it.
    if (extras.view && file.extracted.size() >= file_header::kSize &&
        file.extracted[file_header::kFileType] == file_header::kProgram) {
      AddMade(name(".bas"), ListProgramFile(file.extracted).text);
      ++programs_;
    }
  }
  // Built after the loop, once every file with a tape has been gathered; files without a tape add
  // nothing to it.
  if (extras.tzx) AddMade("tape.tzx", MakeTzxImage(tzx_texts.Info(), tapes));
}

void FolderContents::AddMade(std::string name, std::string bytes) {
  made_.push_back(std::move(bytes));
  files_.push_back({std::move(name), made_.back()});
}

}  // namespace kestrel
