// The tape block module on its own: what it makes reads back through its own
// reading functions, field for field, and the bytes are the ones the tests'
// independent block maker gives.
#include "tape/tape_block.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tape_bytes.h"
#include "support/test_support.h"

namespace kestrel {
namespace {

using testing::Hex;
using testing::TapeBlock;

TEST(TapeBlockTest, HeaderBlockReadsBackFieldForField) {
  const TapeHeader cases[] = {
      {.type = 0, .name = "run", .data_length = 0x1234, .parameter1 = 10, .parameter2 = 0x0102},
      {.type = 3, .name = "0123456789", .data_length = 65535, .parameter1 = 32768},
      {.type = 4, .name = "", .data_length = 0},
  };
  for (const TapeHeader& header : cases) {
    SCOPED_TRACE(header.name);
    const std::string block = MakeHeaderBlock(header);
    std::string name = header.name;
    name.resize(tape_block::kNameLength, '\0');
    ASSERT_EQ(block.size(), 21u);
    EXPECT_EQ(BlockLengthAt(block, 0), tape_block::kHeaderBlockLength);
    const BlockBody body = ReadBlockBody(std::string_view(block).substr(2));
    EXPECT_EQ(body.flag, tape_block::kHeaderFlag);
    EXPECT_EQ(body.checksum, body.stored_checksum);
    const TapeHeader read = ReadHeader(body.payload);
    EXPECT_EQ(read.type, header.type);
    EXPECT_EQ(read.name, name);
    EXPECT_EQ(read.data_length, header.data_length);
    EXPECT_EQ(read.parameter1, header.parameter1);
    EXPECT_EQ(read.parameter2, header.parameter2);
  }
}

TEST(TapeBlockTest, BlocksAreTheBytesOfTheTapeFormat) {
  EXPECT_EQ(MakeHeaderBlock({.type = 3,
                             .name = "code",
                             .data_length = 0x0203,
                             .parameter1 = 0x8000,
                             .parameter2 = 0xFFFF}),
            TapeBlock(0, Hex("03 63 6F 64 65 00 00 00 00 00 00 03 02 00 80 FF FF")));
  EXPECT_EQ(MakeDataBlock(""), Hex("02 00 FF FF"));
  EXPECT_EQ(MakeDataBlock(Hex("C7 01 80")), TapeBlock(0xFF, Hex("C7 01 80")));
}

TEST(TapeBlockTest, DataBlockReadsBackAndAChangedByteBreaksItsChecksum) {
  const std::string data = Hex("00 01 FE FF 55 AA");
  std::string block = MakeDataBlock(data);
  EXPECT_EQ(BlockLengthAt(block, 0), static_cast<int>(data.size()) + 2);
  BlockBody body = ReadBlockBody(std::string_view(block).substr(2));
  EXPECT_EQ(body.flag, tape_block::kDataFlag);
  EXPECT_EQ(body.payload, data);
  EXPECT_EQ(body.checksum, body.stored_checksum);

  block[4] = static_cast<char>(block[4] ^ 0x10);
  body = ReadBlockBody(std::string_view(block).substr(2));
  EXPECT_NE(body.checksum, body.stored_checksum);
}

}  // namespace
}  // namespace kestrel
