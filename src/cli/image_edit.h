// Writing a change to a cartridge image back over it, safely: the changed
// image is written aside under one fixed hidden name beside it
// (".games.mdr.kestrel-new", replaced should a killed run have left it) and
// renamed into place, so that the image is never seen half written; with
// --backup the old image is kept beside it first, as "games.mdr.bak". A
// write-protected image (its last byte not 0) is changed only when forced.
// A raw image (.rmd) is changed as its sectors and written back as a raw
// image laid out anew, under its own header (creator, machine, date and
// usage counter kept); one whose reading lost blocks is changed only when
// forced, as they are not written back. --backup keeps the raw file as it
// was.
#ifndef KESTREL_CLI_IMAGE_EDIT_H_
#define KESTREL_CLI_IMAGE_EDIT_H_

#include <functional>
#include <string>
#include <string_view>

#include "cartridge/cartridge_edit.h"
#include "platform/path_file.h"

namespace CLI {
class App;
}  // namespace CLI

namespace kestrel {

struct ImageEditOptions {
  std::string image;    // the cartridge image, as the user named it
  bool backup = false;  // keep the old image as IMAGE.bak
  bool force = false;   // change a write-protected image all the same
};

// Gives an editing command what every one has, in this order: --backup
// and --force into `options`, a footer of `what_changes` and the exit
// statuses, and the first word, CART.mdr, into `options.image`.
void DescribeImageEdit(CLI::App& command, ImageEditOptions& options,
                       const std::string& what_changes);

// Reads the image, makes the change `edit` gives for its bytes and writes
// it back; `done` words what was done for standard output ("label set").
// Returns the exit status: 0 when the image was written, 1 when it could
// not be read, was write-protected, the change was refused or the writing
// failed, told on standard error with the image named; the image is
// unchanged then.
int EditImage(const ImageEditOptions& options,
              const std::function<CartridgeEdit(std::string_view)>& edit, std::string_view done);

// True when a new image may be written at `path`, where LookAtPath found
// `entry`: nothing is there, or (when `replace`) a file that is not a
// folder. Otherwise tells why on standard error, the path named.
bool NewImageMayBeWritten(const std::string& path, const PathEntry& entry, bool replace);

// Writes `image` as a new file at `path`, aside and renamed into place as an
// edit is; over an existing file only when `replace`. Returns the exit
// status, any failure told on standard error with the path named.
int WriteNewImage(const std::string& path, std::string_view image, bool replace);

}  // namespace kestrel

#endif  // KESTREL_CLI_IMAGE_EDIT_H_
