#include "syntax/strip_microdrive_syntax.h"

#include <string>

#include "platform/byte_file.h"
#include "platform/program_location.h"

namespace kestrel {
namespace {

constexpr int kFileHeaderSize = 9;

bool IsKeyword(int byte) { return byte == kLoadToken || byte == kSaveToken || byte == kMergeToken; }

// Copies `input` to `output` with the microdrive forms blanked; returns the
// number of forms blanked.
int CopyStripped(ByteFile& input, ByteFile& output) {
  // The file header holds lengths and a line number, not BASIC: it is copied
  // as it is, whatever its bytes look like.
  output.WriteBytes(input.ReadBytes(kFileHeaderSize));
  int changes = 0;
  std::string out;
  for (;;) {
    const int byte = input.ReadByte();
    if (byte < 0) break;
    out.push_back(static_cast<char>(byte));
    if (IsKeyword(byte)) {
      // The byte after a keyword is copied without being examined itself.
      const int next = input.ReadByte();
      if (next < 0) break;
      if (next == kStar) {
        ++changes;
        // Only bytes that exist are blanked, so the file keeps its length.
        const size_t following = input.ReadBytes(kBlankedBytes - 1).size();
        out.append(1 + following, ' ');
      } else {
        out.push_back(static_cast<char>(next));
      }
    }
    if (out.size() >= 4096) {
      output.WriteBytes(out);
      out.clear();
    }
  }
  output.WriteBytes(out);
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

  directory.DeleteFiles(extracted_name, location::kExtractedFile);
  directory.RenameFile(rewritten_name, extracted_name, location::kRewrittenFile);
}

}  // namespace kestrel
