/*
 * Replaces an extracted file with a copy whose microdrive forms have been rewritten by
 * RewriteMicrodriveForms, and reports the count of changes on the screen and in the catalogue. The
 * copy is written under the name with "r" in front. Both files are closed, the original is
 * deleted, and the copy is then renamed to the original's name.
 */
#include "syntax/strip_microdrive_syntax.h"

#include <string>

#include "platform/byte_file.h"
#include "syntax/microdrive_forms.h"
#include "platform/program_location.h"

namespace kestrel {
namespace {

// Copies `input` to `output` with the microdrive forms rewritten; returns the
// number of forms rewritten.
int CopyStripped(ByteFile& input, ByteFile& output) {
  std::string file;
  // The file is read in 64 KiB pieces until a read returns nothing, so all of it is in memory
  // before any rewriting starts.
  for (std::string piece; !(piece = input.ReadBytes(64 * 1024)).empty();) file += piece;
  const int changes = RewriteMicrodriveForms(file);
  output.WriteBytes(file);
  return changes;
}

}  // namespace

void StripMicrodriveSyntax(const Directory& directory, TextSink& screen, TextSink& catalogue,
                           std::string_view extracted_name) {
  const std::string rewritten_name = "r" + std::string(extracted_name);
  ByteFile input = directory.OpenByteFile(extracted_name, location::kExtractedFile);
  ByteFile output = directory.CreateByteFile(rewritten_name, location::kRewrittenFile);
  const int changes = CopyStripped(input, output);
  input.Close();
  output.Close();

  PrintText(screen, "changes= ");
  PrintNumber(screen, changes);
  EndLine(screen);
  PrintText(catalogue, "  syntax changes=");
  PrintNumber(catalogue, changes);
  EndLine(catalogue);
  PrintText(catalogue, "  ..................");
  EndLine(catalogue);

  // The delete comes before the rename, so the copy can take the original's name; both files were
  // closed before this.
  directory.DeleteFiles(extracted_name, location::kExtractedFile);
  directory.RenameFile(rewritten_name, extracted_name, location::kRewrittenFile);
}

}  // namespace kestrel
