// What a run does with a cartridge, fixed once for the run.
#ifndef KESTREL_CARTRIDGE_RUN_MODE_H_
#define KESTREL_CARTRIDGE_RUN_MODE_H_

namespace kestrel {

enum class RunMode {
  kCatalogue,        // the catalogue only
  kConvert,          // catalogue, every file extracted and turned into tapes
  kConvertStripped,  // as kConvert, programs first lose their microdrive forms
};

}  // namespace kestrel

#endif  // KESTREL_CARTRIDGE_RUN_MODE_H_
