/*
 * Builds a TZX image in one string: the signature and version, an archive info block and a single
 * hardware entry. Then, for each file, it adds a text block describing the file, followed by the
 * file's .tap blocks as standard speed data blocks. TzxFileDescription takes the kind and name
 * from the file's first block when that block is a header. AppendTapeBlocks drops each .tap length
 * prefix and writes a pause word and a length word in its place.
 */
#include "tape/tzx_image.h"

#include <algorithm>

#include "bytes/little_endian.h"
#include "tape/tape_block.h"
#include "tape/tape_conversion.h"
#include "words/shown_bytes.h"
#include "words/trimmed_name.h"

namespace kestrel {
namespace {

constexpr char kSignature[] = "ZXTape!\x1A";

// Archive info text IDs.
constexpr unsigned char kTitleText = 0x00;
constexpr unsigned char kOriginText = 0x08;
constexpr unsigned char kCommentText = 0xFF;

// The hardware entry: external storage, the ZX Microdrive; the files run
// with it, whether or not they use it.
constexpr unsigned char kExternalStorage = 0x01;
constexpr unsigned char kZxMicrodrive = 0x00;
constexpr unsigned char kRunsWith = 0x00;

// Texts are cut to 255 bytes so their length fits the single length byte written before them.
std::string_view Fitting(std::string_view text) {
  return text.substr(0, std::min(text.size(), tzx::kMaxTextLength));
}

void AppendByte(std::string& tzx, unsigned value) { tzx.push_back(static_cast<char>(value)); }

void AppendArchiveInfo(std::string& tzx, const TzxArchiveInfo& info) {
  const std::pair<unsigned char, std::string_view> texts[] = {
      {kTitleText, Fitting(info.title)},
      {kOriginText, Fitting(info.origin)},
      {kCommentText, Fitting(info.comment)}};
  // The body is built first because its two-byte length precedes it: title "Games", an empty
  // origin and comment "x" give 1 + 7 + 2 + 3 = 13 bytes.
  std::string body;
  AppendByte(body, std::size(texts));
  for (const auto& [id, text] : texts) {
    AppendByte(body, id);
    AppendByte(body, static_cast<unsigned>(text.size()));
    body.append(text);
  }
  AppendByte(tzx, tzx::kArchiveInfoBlock);
  little_endian::AppendWord(tzx, static_cast<int64_t>(body.size()));
  tzx.append(body);
}

void AppendText(std::string& tzx, std::string_view text) {
  text = Fitting(text);
  AppendByte(tzx, tzx::kTextBlock);
  AppendByte(tzx, static_cast<unsigned>(text.size()));
  tzx.append(text);
}

// Each whole block of `tape` as a standard speed data block.
void AppendTapeBlocks(std::string& tzx, std::string_view tape) {
  size_t at = 0;
  // A tail shorter than a length prefix is ignored.
  while (at + tape_block::kLengthSize <= tape.size()) {
    const size_t length = static_cast<size_t>(BlockLengthAt(tape, at));
    at += tape_block::kLengthSize;
    // A block longer than the bytes left ends the copy, so it is left out, along with anything
    // after it.
    if (length > tape.size() - at) return;
    AppendByte(tzx, tzx::kStandardSpeedBlock);
    little_endian::AppendWord(tzx, tzx::kPauseMilliseconds);
    little_endian::AppendWord(tzx, static_cast<int64_t>(length));
    tzx.append(tape.substr(at, length));
    at += length;
  }
}

}  // namespace

std::string TzxFileDescription(std::string_view file_tape) {
  static constexpr std::string_view kKinds[] = {"Program", "Number array", "Character array",
                                                "Bytes", "Data file"};
  constexpr size_t kHeaderBody = static_cast<size_t>(tape_block::kHeaderBlockLength);
  // Only a first block of exactly the header block length that carries the header flag is read as
  // a header; anything else, an empty tape included, is headerless.
  if (file_tape.size() < tape_block::kLengthSize + kHeaderBody ||
      static_cast<size_t>(BlockLengthAt(file_tape, 0)) != kHeaderBody ||
      static_cast<uint8_t>(file_tape[tape_block::kLengthSize]) != tape_block::kHeaderFlag) {
    return "Headerless data";
  }
  const TapeHeader header =
      ReadHeader(file_tape.substr(tape_block::kLengthSize + 1, tape_block::kHeaderPayloadSize));
  // Types past the data file type have no name of their own and show as "File".
  const std::string_view kind =
      header.type <= kDataFileType ? kKinds[header.type] : std::string_view("File");
  return std::string(kind) + ": " + ShownBytes(TrimmedName(header.name));
}

std::string MakeTzxImage(const TzxArchiveInfo& info, std::span<const std::string_view> file_tapes) {
  std::string tzx(kSignature, sizeof kSignature - 1);
  AppendByte(tzx, tzx::kMajorVersion);
  AppendByte(tzx, tzx::kMinorVersion);
  AppendArchiveInfo(tzx, info);
  AppendByte(tzx, tzx::kHardwareBlock);
  // A count of one hardware entry, followed by that entry's type, ID and use.
  AppendByte(tzx, 1);
  AppendByte(tzx, kExternalStorage);
  AppendByte(tzx, kZxMicrodrive);
  AppendByte(tzx, kRunsWith);
  for (const std::string_view tape : file_tapes) {
    AppendText(tzx, TzxFileDescription(tape));
    AppendTapeBlocks(tzx, tape);
  }
  return tzx;
}

}  // namespace kestrel
