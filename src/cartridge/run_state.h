// What one run of the program holds from the menu choice to its end: the mode,
// the console, the current directory and the streams that live for the run.
#ifndef KESTREL_CARTRIDGE_RUN_STATE_H_
#define KESTREL_CARTRIDGE_RUN_STATE_H_

#include "cartridge/cartridge_image.h"
#include "platform/byte_file.h"
#include "console/console.h"
#include "platform/directory.h"
#include "console/scratch_memory.h"
#include "platform/text_file.h"

namespace kestrel {

enum class RunMode {
  kNone,             // no choice made yet
  kCatalogue,        // "1": catalogue only
  kConvert,          // "2": catalogue, extraction and tape images
  kConvertStripped,  // "3": as kConvert, programs first lose their microdrive syntax
};

struct RunState {
  RunState(Console& console, Directory& directory) : console(console), directory(directory) {}

  // Closes the streams that live for the run, so that bytes still buffered
  // reach the disk now and a disk that refuses them stops the program with
  // its failure rather than going unnoticed at the end.
  void CloseStreams() {
    extracted.Close();
    catalogue.Close();
    combined_tape.Close();
  }

  Console& console;
  Directory& directory;  // the current directory
  RunMode mode = RunMode::kNone;
  CartridgeImage image;
  TextFile catalogue;
  ByteFile combined_tape;  // "tape.tap", open in the converting modes
  ByteFile extracted;      // the one extracted-file stream
  ScratchMemory scratch;
};

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_RUN_STATE_H_
