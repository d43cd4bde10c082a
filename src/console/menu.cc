#include "console/menu.h"

#include <memory>
#include <optional>
#include <string>

#include "cartridge/cartridge_image.h"
#include "cartridge/scan_cartridge.h"
#include "console/colours.h"
#include "console/line_input.h"
#include "console/program_end.h"
#include "console/screen_reporter.h"
#include "console/work_directory_outputs.h"
#include "failure/failure.h"
#include "failure/program_location.h"
#include "platform/loaded_file.h"
#include "platform/work_directory.h"

namespace kestrel {
namespace {

// The credit texts keep the widths the menu is laid out for: the title's
// prefix is 9 characters, so that "KESTREL_b2" starts in column 38, and the
// byline is 38 characters.
constexpr std::string_view kTitlePrefix = "(C) 2026 ";
constexpr std::string_view kByline = "written by the KESTREL developers 2026";
static_assert(kTitlePrefix.size() == 9);
static_assert(kByline.size() == 38);

constexpr std::string_view kInfoLines[] = {
    "author: the KESTREL developers",
    "contact: see README.md of the KESTREL project",
    "download page: the KESTREL project repository",
};

void ShowMenu(TextSink& screen) {
  EndLine(screen);
  TabTo(screen, 100);
  AdvanceZone(screen);
  PrintText(screen, kTitlePrefix);
  PrintText(screen, "KESTREL_b2");
  EndLine(screen);
  EndLine(screen);
  TabTo(screen, 90);
  AdvanceZone(screen);
  PrintText(screen, kByline);
  EndLine(screen);
  EndLine(screen);
  PrintText(screen, "     CONVERTS A VIRTUAL MICRODRIVE CARTRIDGE FILE TO A ZX SPECTRUM TAPE FILE");
  for (int i = 0; i < 6; ++i) EndLine(screen);
  PrintText(screen, "1-cartridge catalogue");
  EndLine(screen);
  PrintText(screen, "2-convertion: file .MDR to file .TAP");
  EndLine(screen);
  // Exactly 80 characters: it fills its row, and the line end after it leaves
  // an empty row.
  PrintText(screen,
            "3-convertion: .MDR to .TAP with removal of ZX INTERFACE 1 load/save/merge syntax");
  EndLine(screen);
  EndLine(screen);
  PrintText(screen, "4-info");
  EndLine(screen);
  PrintText(screen, "x to exit");
  EndLine(screen);
}

void ShowInformation(Console& console) {
  Screen& screen = console.screen();
  TextSink& sink = console.sink();
  screen.Clear();
  EndLine(sink);
  for (std::string_view line : kInfoLines) {
    PrintText(sink, line);
    EndLine(sink);
  }
  EndLine(sink);
  ReadLine(console, " press a key");
}

// The menu loop: returns the chosen mode, having shown the information
// screen as often as asked, or nothing for "x".
std::optional<RunMode> ChooseMode(Console& console, Directory& start) {
  for (;;) {
    start.RemoveTree(kWorkDirectoryName);
    console.screen().SetColours(colour::kLightGreen, colour::kBlack);
    console.screen().Clear();
    ShowMenu(console.sink());
    const std::string choice = ReadLine(console, "").TakeTextItem();
    if (choice == "1") return RunMode::kCatalogue;
    if (choice == "2") return RunMode::kConvert;
    if (choice == "3") return RunMode::kConvertStripped;
    if (choice == "4") ShowInformation(console);
    if (choice == "x" || choice == "X") return std::nullopt;
  }
}

std::string AskCartridgeName(Console& console) {
  for (;;) {
    console.screen().Clear();
    std::string name =
        ReadLine(console, "name microdrive cartridge? (name only,no extention)").TakeTextItem();
    if (!name.empty()) return name;
  }
}

// The end of a scan that read the whole image: the work directory goes after
// a catalogue run, and "DONE!" waits for Enter.
void Finish(Console& console, Directory& directory, RunMode mode) {
  TextSink& screen = console.sink();
  EndLine(screen);
  if (mode == RunMode::kCatalogue) {
    directory.Leave(location::kLeaveWorkDirectory);
    directory.RemoveTree(kWorkDirectoryName);
    EndLine(screen);
  }
  PrintText(screen, "DONE!");
  EndLine(screen);
  ReadLine(console, "");
}

// An image that is itself one of the outputs would be emptied by them.
void RefuseImageThatIsAnOutput(const Directory& start, const LoadedFile& image, RunMode mode) {
  for (const std::string_view output : {"catalog.txt", "tape.tap"}) {
    if (output == "tape.tap" && mode == RunMode::kCatalogue) continue;
    if (start.IdentityOf(output) == image.identity) {
      Fail(error::kAccessDenied, location::kCartridgeImage + location::kOpen);
    }
  }
}

}  // namespace

void RunProgram(Console& console, Directory& start) {
  // One run per folder: a second one would remove and rewrite the same files.
  const FolderLock lock = start.LockForRun(location::kLockStartDirectory);
  const std::optional<RunMode> mode = ChooseMode(console, start);
  if (!mode) return;
  const std::string name = AskCartridgeName(console);
  // The image is read whole, at once; nothing done to the file afterwards
  // changes the run. An image over kMaxImageLength fails with code 7.
  const LoadedFile image_file =
      LoadFile(start, name + ".mdr", location::kCartridgeImage, kMaxImageLength);
  RefuseImageThatIsAnOutput(start, image_file, *mode);
  const CartridgeImage image(image_file.bytes);
  // "tape.tap" is made only once a cartridge has opened, so that a mistyped
  // name leaves an earlier one as it was.
  ByteFile combined_tape;
  if (*mode != RunMode::kCatalogue) {
    combined_tape = start.CreateByteFile("tape.tap", location::kCombinedTape);
  }
  TextFile catalogue = start.OpenTextOutput("catalog.txt", location::kCatalogue);
  start.MakeDirectory(kWorkDirectoryName, location::kMakeWorkDirectory);
  start.Enter(kWorkDirectoryName, location::kEnterWorkDirectory);

  WorkDirectoryOutputs outputs(start, std::move(catalogue), std::move(combined_tape));
  ScreenReporter reporter(console.sink());
  ScanEnd end;
  try {
    end = ScanCartridge(image, *mode, outputs, reporter);
  } catch (const ProgramEnd&) {
    // Ctrl+Break: what was written is still stored, and a disk that refuses
    // it is still a failure.
    outputs.Close();
    throw;
  }
  // A header field past the image's end stops the run as a failure, with
  // the streams closed as any failure closes them.
  if (end == ScanEnd::kHeaderCutShort) Fail(error::kInvalidValue, location::kHeaderField);
  outputs.Close();
  switch (end) {
    case ScanEnd::kFinished:
      Finish(console, start, *mode);
      break;
    case ScanEnd::kNameCutShort:
      PrintText(console.sink(), "FINE");
      EndLine(console.sink());
      break;
    case ScanEnd::kTypeCutShort:
    case ScanEnd::kPastStandard:
    case ScanEnd::kHeaderCutShort:
      break;  // silent ends
  }
}

}  // namespace kestrel
