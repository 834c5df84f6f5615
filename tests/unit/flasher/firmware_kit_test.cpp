/*
 * Exercises the kit reader: BuildKit lays parts end to end and follows them with a
 * kKitTrailerSize-byte trailer, and ParseKit checks such a file, unpacks its parts into a folder
 * and fills a KitTrailer. The trailer is then read through EntryType, EntrySize, PartCount and
 * similar getters. ParseKit answers kKitValid, kKitNotAKit, kKitCrcMismatch or kKitUnreadable, and
 * after the not-a-kit and CRC failures below the trailer describes the whole file as entry 0.
 * DescribeKit, KitFitsEngine and RemoveUnpackedFiles work from a filled trailer, while
 * CheckFirstWord reads a file on its own.
 */
#include "flasher/firmware_kit.h"

#include <gtest/gtest.h>

#include "common/crc32.h"

#include "support/kit_builder.h"

using testsupport::BuildKit;
using testsupport::KitPart;
using testsupport::PatternBytes;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace flasher {
namespace {

class KitTest : public ::testing::Test {
 protected:
  // Every call with the default name rewrites the same fw.bin, so loops reuse one file; the
  // returned path is what ParseKit and CheckFirstWord take.
  std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "fw.bin") {
    WriteBytes(dir_ / name, bytes);
    return (dir_ / name).string();
  }
  // Folder ParseKit unpacks parts into; the same path is used on each call, and UnpackedPartPath
  // and RemoveUnpackedFiles take it too.
  std::string Unpack() const { return (dir_ / "vKit").string(); }

  TempFolder dir_;
  // Shared by every ParseKit call in a test; each call refills it, which the loops rely on when
  // they check sizes after each parse.
  KitTrailer trailer_;
};

// Types are taken from the part names ("kern.bin" gives "kern"), each unpacked file holds exactly
// its part's bytes, and a kit built without an engine name reads back "TK5182".
TEST_F(KitTest, ValidKitUnpacksEveryPartWithBootFirst) {
  const auto kern = PatternBytes(3000, 1), appl = PatternBytes(5000, 2),
             boot = PatternBytes(700, 3);
  const std::string path =
      Write(BuildKit({{"kern.bin", kern}, {"appl.bin", appl}, {"boot.bin", boot}}));
  ASSERT_EQ(ParseKit(path, &trailer_, Unpack()), kKitValid);
  // kern, appl, boot become boot, appl, kern.
  EXPECT_EQ(trailer_.EntryType(0), "boot");
  EXPECT_EQ(trailer_.EntryType(1), "appl");
  EXPECT_EQ(trailer_.EntryType(2), "kern");
  EXPECT_EQ(trailer_.PartCount(), 3);
  EXPECT_EQ(ReadBytes(UnpackedPartPath(Unpack(), "kern")), kern);
  EXPECT_EQ(ReadBytes(UnpackedPartPath(Unpack(), "appl")), appl);
  EXPECT_EQ(ReadBytes(UnpackedPartPath(Unpack(), "boot")), boot);
  EXPECT_EQ(trailer_.Engine(), "TK5182");
}

// Boot is not moved to the front by shifting the others: it trades places with entry 0. In the
// last case appl, kern, flah, boot swaps appl and boot to give boot, kern, flah, appl, and kits
// without boot keep their order.
TEST_F(KitTest, EntryOrderCases) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"kern", "boot"}, {"boot", "kern"}},
      {{"boot", "appl"}, {"boot", "appl"}},
      {{"kern", "appl"}, {"kern", "appl"}},
      {{"appl", "kern", "flah", "boot"}, {"boot", "kern", "flah", "appl"}},
  };
  for (const Case& c : cases) {
    std::vector<KitPart> parts;
    for (size_t i = 0; i < c.names.size(); ++i)
      parts.push_back({c.names[i] + "_x.bin", PatternBytes(100 + i, static_cast<uint8_t>(i))});
    const std::string path = Write(BuildKit(parts));
    ASSERT_EQ(ParseKit(path, &trailer_, Unpack()), kKitValid);
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(trailer_.EntryType(static_cast<int>(i)), c.expected[i]);
    EXPECT_EQ(trailer_.PartCount(), static_cast<int>(c.expected.size()));
  }
}

TEST_F(KitTest, PlainFilesAreNotKits) {
  // A file of exactly 588 bytes, the trailer size, starting with these four letters still has no
  // recognised magic.
  std::vector<uint8_t> exactly588(kKitTrailerSize, 0);
  exactly588[0] = 'v', exactly588[1] = 'K', exactly588[2] = 'i', exactly588[3] = 't';
  EXPECT_EQ(ParseKit(Write(exactly588), &trailer_, Unpack()), kKitNotAKit);
  EXPECT_EQ(trailer_.EntrySize(0), 588u);
  EXPECT_FALSE(trailer_.HasMagic());

  const auto image = PatternBytes(4000, 9);
  EXPECT_EQ(ParseKit(Write(image), &trailer_, Unpack()), kKitNotAKit);
  // A non-kit reports the whole file as entry 0 and nothing after it.
  EXPECT_EQ(trailer_.EntrySize(0), 4000u);
  EXPECT_EQ(trailer_.EntrySize(1), 0u);

  // A path that cannot be opened is told apart from a plain file.
  EXPECT_EQ(ParseKit((dir_ / "missing.bin").string(), &trailer_, Unpack()), kKitUnreadable);
}

TEST_F(KitTest, AnyChangedByteOutsideTheCrcFieldFailsTheCrc) {
  const std::vector<uint8_t> kit =
      BuildKit({{"kern", PatternBytes(300, 1)}, {"appl", PatternBytes(200, 2)}});
  // The parts sit at offsets 0-299 and 300-499 (300 and 200 bytes), so the first four offsets hit
  // the first and last byte of each part.
  const size_t trailerStart = kit.size() - kKitTrailerSize;
  // Bytes of both parts, the reserved fields, the names and the last byte; never the magic.
  const size_t offsets[] = {0,
                            299,
                            300,
                            499,
                            trailerStart + 5,
                            trailerStart + 12,
                            trailerStart + 30,
                            trailerStart + 230,
                            trailerStart + 300,
                            kit.size() - 1};
  for (size_t offset : offsets) {
    std::vector<uint8_t> changed = kit;
    // Flipping the lowest bit of a single byte is enough to change the CRC.
    changed[offset] ^= 0x01;
    const std::string path = Write(changed);
    EXPECT_EQ(ParseKit(path, &trailer_, Unpack()), kKitCrcMismatch) << "offset " << offset;
    EXPECT_EQ(trailer_.EntrySize(0), changed.size());
    // A rejected kit leaves the whole file as entry 0 and keeps no stored CRC.
    EXPECT_EQ(trailer_.StoredCrc(), 0u);
  }
  std::vector<uint8_t> crcChanged = kit;
  // Altering the stored CRC itself at trailer offset 8 fails the same way.
  crcChanged[trailerStart + 8] ^= 0x80;
  EXPECT_EQ(ParseKit(Write(crcChanged), &trailer_, Unpack()), kKitCrcMismatch);
}

// A part that claims four bytes of the trailer, with the CRC made right over what is read then:
// the parts must end before the trailer.
TEST_F(KitTest, PartRunningIntoTheTrailerFailsEvenWithAMatchingCrc) {
  const std::vector<uint8_t> part = PatternBytes(100, 7);
  std::vector<uint8_t> kit = BuildKit({{"appl", part}});
  const size_t trailerStart = kit.size() - kKitTrailerSize;
  KitTrailer trailer;
  std::copy(kit.begin() + static_cast<long>(trailerStart), kit.end(), trailer.Bytes().begin());
  // Entry 0 now claims 104 bytes: its own 100 plus the first four trailer bytes.
  trailer.SetEntrySize(0, static_cast<uint32_t>(part.size() + 4));
  trailer.SetStoredCrc(0);
  std::copy(trailer.Bytes().begin(), trailer.Bytes().end(),
            kit.begin() + static_cast<long>(trailerStart));
  // The CRC is built over the claimed part bytes and then the trailer with its CRC field zeroed,
  // so only the bound on part sizes can reject this kit.
  uint32_t crc = common::Crc32Update(common::Crc32Begin(), kit.data(), part.size() + 4);
  crc = common::Crc32End(common::Crc32Update(crc, trailer.Bytes().data(), kKitTrailerSize));
  trailer.SetStoredCrc(crc);
  std::copy(trailer.Bytes().begin(), trailer.Bytes().end(),
            kit.begin() + static_cast<long>(trailerStart));
  // The bound check reports through kKitCrcMismatch rather than a code of its own.
  EXPECT_EQ(ParseKit(Write(kit), &trailer_, Unpack()), kKitCrcMismatch);
  EXPECT_EQ(trailer_.EntrySize(0), kit.size());
}

// The trailer still claims 2000 bytes but only 1000 precede it; this is reported as a CRC failure,
// not a read error.
TEST_F(KitTest, TruncatedKitFailsItsCrc) {
  std::vector<uint8_t> kit = BuildKit({{"appl", PatternBytes(2000, 4)}});
  std::vector<uint8_t> cut(kit.begin() + 1000, kit.end());  // trailer intact, part short
  EXPECT_EQ(ParseKit(Write(cut), &trailer_, Unpack()), kKitCrcMismatch);
}

// With boot swapped into place 0 the order is boot, appl, flah, kern, so flah stays at index 2 and
// its flash slot of 2 (the third KitPart field) reads back there.
TEST_F(KitTest, FourEntriesAreTheLimit) {
  std::vector<KitPart> parts = {{"kern", PatternBytes(10, 1)},
                                {"appl", PatternBytes(20, 2)},
                                {"flah", PatternBytes(30, 3), 2},
                                {"boot", PatternBytes(40, 4)}};
  ASSERT_EQ(ParseKit(Write(BuildKit(parts)), &trailer_, Unpack()), kKitValid);
  EXPECT_EQ(trailer_.PartCount(), 4);
  EXPECT_EQ(ReadBytes(UnpackedPartPath(Unpack(), "flah")).size(), 30u);
  EXPECT_EQ(trailer_.EntryFlashSlot(2), 2);
  // Removing the unpacked files also removes the unpack folder itself.
  RemoveUnpackedFiles(Unpack(), trailer_);
  EXPECT_FALSE(std::filesystem::exists(Unpack()));
}

// The unpack path is an existing regular file, so no folder can be made there; ParseKit then
// answers kKitNotAKit while HasMagic stays true, which tells a failed unpack from a plain image.
TEST_F(KitTest, UnpackFolderThatCannotBeWrittenGivesZeroWithTheMagic) {
  WriteBytes(dir_ / "blocker", {1});
  const std::string path = Write(BuildKit({{"appl", PatternBytes(50, 1)}}));
  EXPECT_EQ(ParseKit(path, &trailer_, (dir_ / "blocker").string()), kKitNotAKit);
  EXPECT_TRUE(trailer_.HasMagic());
}

TEST_F(KitTest, DescribeKitTexts) {
  ASSERT_EQ(
      ParseKit(Write(BuildKit({{"appl_v3.bin", PatternBytes(1234, 1)}})), &trailer_, Unpack()),
      kKitValid);
  // The file list gives each entry's index, name and size in bytes, and names are kept whole,
  // suffix included.
  const KitDescription d = DescribeKit(trailer_);
  EXPECT_EQ(d.information, "Version: V3.2.1\r\nRelease: 2010-06-01\r\nEngine: TK5182");
  EXPECT_EQ(d.products,
            "Product:\r\n  JT410,GA520X+\r\nEspecial: none\r\nFileList:\r\n  0 -- Name:appl_v3.bin "
            "(1234Bytes)");

  ASSERT_EQ(ParseKit(Write(BuildKit({{"kern", PatternBytes(5, 1)}, {"boot", PatternBytes(6, 2)}})),
                     &trailer_, Unpack()),
            kKitValid);
  // Listing follows trailer order after the boot swap, so boot (6 bytes) is entry 0 and kern (5
  // bytes) entry 1.
  EXPECT_NE(DescribeKit(trailer_).products.find(
                "\r\n  0 -- Name:boot (6Bytes)\r\n  1 -- Name:kern (5Bytes)"),
            std::string::npos);
}

// The selected name is compared only over its own length: an empty selection matches any kit,
// "TK3705" matches the kit's "TK3705(Tarn)", and a selection longer than the kit's name cannot
// match.
TEST_F(KitTest, EngineMatchComparesOverTheSelectedName) {
  ASSERT_EQ(ParseKit(Write(BuildKit({{"appl", PatternBytes(5, 1)}}, "TK3705(Tarn)")), &trailer_,
                     Unpack()),
            kKitValid);
  EXPECT_TRUE(KitFitsEngine("", trailer_));
  EXPECT_TRUE(KitFitsEngine("TK3705", trailer_));
  EXPECT_TRUE(KitFitsEngine("TK3705(Tarn)", trailer_));
  EXPECT_FALSE(KitFitsEngine("TK5182", trailer_));
  EXPECT_FALSE(KitFitsEngine("TK3705(Tarn)X", trailer_));
}

// CheckFirstWord reads the file's first four bytes as a little-endian word and judges it against
// the engine: 0 passes, -1 refuses, 1 warns. One word can pass for one engine and fail for
// another.
TEST_F(KitTest, FirstWordCheckPerEngine) {
  struct Case {
    uint32_t word;
    const char* engine;
    int expected;
  };
  const Case cases[] = {
      {0x45584555, "JT655", 1},  // "UEXE" counts twice: warning
      {0x00030101, "JT655", 0},
      {0x00088B1F, "TK3705(Tarn)", 0},  // gzip passes through the
                                        // TK3705 row at once
      {0x00088B1F, "TK3705", 0},
      {0x00088B1F, "TK5182", -1},
      {0xFF800060, "TK4851", 0},
      {0x12345678, "TK4851", -1},
      {0xEA000016, "TK3914", 0},
      {0xEA000041, "TK3914", 0},
      {0xEA000029, "TK7250", 0},
      {0xEA000029, "TK4468", 0},
      {0xEA00002D, "TK8031", 0},
      {0xEA00002A, "TK4468", -1},
      {0x45584555, "TK5182", 0},
      {0x45584555, "JT410", 0},
      {0xEA000041, "TK9347", 0},
      {0x45584555, "TK3705(Tarn)", 0},
      {0x45584555, "", -1},
  };
  for (const Case& c : cases) {
    // Lowest byte first, then two zero bytes, making a six-byte file.
    const uint8_t bytes[] = {static_cast<uint8_t>(c.word),
                             static_cast<uint8_t>(c.word >> 8),
                             static_cast<uint8_t>(c.word >> 16),
                             static_cast<uint8_t>(c.word >> 24),
                             0,
                             0};
    const std::string path = Write(std::vector<uint8_t>(bytes, bytes + 6));
    EXPECT_EQ(CheckFirstWord(path, c.engine), c.expected) << std::hex << c.word << " " << c.engine;
  }
  // A missing file, or one shorter than four bytes, is refused.
  EXPECT_EQ(CheckFirstWord((dir_ / "none").string(), "TK5182"), -1);
  EXPECT_EQ(CheckFirstWord(Write({0x55, 0x45}), "TK5182"), -1);
}

}  // namespace
}  // namespace flasher
