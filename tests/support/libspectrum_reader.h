// The independent reader of cartridge images, tests/readers/mdr_checksums,
// written against libspectrum and built beside the program when the Debian
// package libspectrum-dev is installed.
#ifndef KESTREL_TESTS_SUPPORT_LIBSPECTRUM_READER_H_
#define KESTREL_TESTS_SUPPORT_LIBSPECTRUM_READER_H_

#include <string>
#include <vector>

#include "support/test_support.h"

namespace kestrel::testing {

// What a test says when the reader was not built.
inline constexpr char kLibspectrumHint[] =
    "mdr_checksums was not built: install the Debian package libspectrum-dev and configure again";

// The reader's path, or "" when it was not built.
std::string MdrChecksumsPath();

struct ReaderRun {
  int exit_status;
  std::string output;  // standard output and standard error
};

// Runs the reader with `arguments` (the last the image's name within `dir`).
ReaderRun RunMdrChecksums(const TempDir& dir, const std::vector<std::string>& arguments);

// libspectrum's verdict on every sector, in image order, from
// "mdr_checksums --each": 0 sound, -1 a formatting mark, 1, 2 or 3 a failing
// header, descriptor or data checksum. Empty when the reader fails.
std::vector<int> LibspectrumVerdicts(const TempDir& dir, const std::string& image);

}  // namespace kestrel::testing

#endif  // KESTREL_TESTS_SUPPORT_LIBSPECTRUM_READER_H_
