/*
 * Reads kit files, whose 588-byte trailer sits at the file's end and describes up to four parts
 * stored back to back from the file's start. KitTrailer reads and writes the trailer as raw
 * little-endian bytes at fixed offsets. ParseKit fills a trailer from a file, copies each part to
 * its own file in the unpack folder while accumulating one CRC over the parts and the trailer,
 * then checks it. The other functions work on a parsed trailer or, for plain images, on a file's
 * first four bytes; RemoveUnpackedFiles deletes what ParseKit wrote.
 */
#include "flasher/firmware_kit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/crc32.h"
#include "platform/paths.h"

namespace flasher {
namespace fs = std::filesystem;
namespace {

constexpr char kKitMagic[4] = {'v', 'K', 'i', 't'};
constexpr size_t kCopyChunk = 4096;

struct PartFile {
  const char* type;
  const char* file;
};
// Only these four types get a named file; parts of any other type are unpacked to
// vKit_unknown.bin.
constexpr PartFile kPartFiles[] = {
    {"kern", "vKit_kern.bin"},
    {"boot", "vKit_boot.bin"},
    {"appl", "vKit_appl.bin"},
    {"flah", "vKit_flah.bin"},
};

// Unpacks one part, feeding every byte to the running CRC. A short kit copies what is there; the
// CRC then fails.
bool UnpackPart(std::ifstream& in, uint32_t size, const std::string& outPath, uint32_t* crc) {
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::vector<uint8_t> chunk(kCopyChunk);
  uint32_t left = size;
  // The loop stops early when the input ends; the bytes copied up to then are already in the CRC.
  while (left > 0 && in) {
    const size_t want = std::min<size_t>(left, kCopyChunk);
    in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(want));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    *crc = common::Crc32Update(*crc, chunk.data(), got);
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(got));
    left -= static_cast<uint32_t>(got);
  }
  out.close();
  // Success depends only on the output file, not on whether size bytes could be read.
  return !out.fail();
}

// Compares the first n characters of two texts, where a text shorter than n must match whole.
bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

bool KitTrailer::HasMagic() const {
  return std::memcmp(bytes_.data(), kKitMagic, 4) == 0;
}

uint32_t KitTrailer::ReadU32(size_t offset) const {
  return static_cast<uint32_t>(bytes_[offset]) | (static_cast<uint32_t>(bytes_[offset + 1]) << 8) |
         (static_cast<uint32_t>(bytes_[offset + 2]) << 16) |
         (static_cast<uint32_t>(bytes_[offset + 3]) << 24);
}

void KitTrailer::WriteU32(size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string KitTrailer::Text(size_t offset, size_t size) const {
  const auto* begin = reinterpret_cast<const char*>(bytes_.data() + offset);
  // strnlen caps the text at the field size, so a field with no terminating zero still yields at
  // most size characters.
  return std::string(begin, strnlen(begin, size));
}

void KitTrailer::SetText(size_t offset, size_t size, const std::string& text) {
  std::fill_n(bytes_.begin() + static_cast<long>(offset), size, 0);
  // The field is zeroed first and at most size - 1 bytes are copied, so it always keeps a zero: a
  // 40-character name in the 32-byte field keeps its first 31.
  std::memcpy(bytes_.data() + offset, text.data(), std::min(text.size(), size - 1));
}

void KitTrailer::SetEntry(int i, const std::string& name, uint32_t size, int32_t flashSlot) {
  SetEntrySize(i, size);
  SetText(EntryOffset(i) + 8, 32, name);
  WriteU32(EntryOffset(i) + 40, static_cast<uint32_t>(flashSlot));
}

void KitTrailer::SwapEntries(int a, int b) {
  // Each entry spans 76 bytes from EntryOffset, so the size, name and slot all move together.
  std::swap_ranges(bytes_.begin() + static_cast<long>(EntryOffset(a)),
                   bytes_.begin() + static_cast<long>(EntryOffset(a) + 76),
                   bytes_.begin() + static_cast<long>(EntryOffset(b)));
}

int KitTrailer::PartCount() const {
  int n = 0;
  while (n < kKitMaxEntries && EntrySize(n) != 0) ++n;
  return n;
}

std::string UnpackedPartPath(const std::string& unpackDir, const std::string& partType) {
  for (const auto& p : kPartFiles) {
    if (partType == p.type) return (fs::path(unpackDir) / p.file).string();
  }
  return {};
}

std::string DefaultUnpackDir() {
  const std::string temp = platform::PrivateTempDir();
  return temp.empty() ? std::string{} : (fs::path(temp) / "vKit").string();
}

int ParseKit(const std::string& path, KitTrailer* trailer, const std::string& unpackDir) {
  std::error_code ec;
  // A failed create shows up later as a failed part write, which returns kKitNotAKit.
  if (!unpackDir.empty()) fs::create_directories(unpackDir, ec);
  trailer->Clear();
  uint32_t crc = common::Crc32Begin();

  std::ifstream in(path, std::ios::binary);
  if (!in) return kKitUnreadable;
  in.seekg(0, std::ios::end);
  const auto length = static_cast<uint64_t>(in.tellg());
  if (!in || length <= kKitTrailerSize) {
    // A file too small to hold a trailer is reported as a plain image, with its length in entry 0;
    // a 588-byte file is therefore not a kit.
    trailer->SetEntrySize(0, static_cast<uint32_t>(length));
    return kKitNotAKit;
  }
  in.seekg(static_cast<std::streamoff>(length - kKitTrailerSize));
  in.read(reinterpret_cast<char*>(trailer->Bytes().data()), kKitTrailerSize);
  // Parts are read from the file's start in entry order, so the stream returns to offset 0.
  in.seekg(0);
  if (!in || !trailer->HasMagic()) {
    trailer->Clear();
    trailer->SetEntrySize(0, static_cast<uint32_t>(length));
    return kKitNotAKit;
  }

  // The parts lie before the trailer. Parts that run into it (or past the file) fail as a cut or
  // damaged kit does, even should the CRC come out right over the bytes read.
  uint64_t partBytes = 0;
  // Unknown part types have no file of their own, but their bytes are still read past and
  // counted in the CRC.
  int bootIndex = -1;
  for (int i = 0; i < kKitMaxEntries && trailer->EntrySize(i) != 0; ++i) {
    partBytes += trailer->EntrySize(i);
    const std::string type = trailer->EntryType(i);
    if (type == "boot") bootIndex = i;
    std::string outPath = UnpackedPartPath(unpackDir, type);
    // Without an unpack folder, a kit with any part fails here; a kit with no entries goes on to
    // the CRC check.
    if (unpackDir.empty()) return kKitNotAKit;
    if (outPath.empty()) outPath = (fs::path(unpackDir) / "vKit_unknown.bin").string();
    if (!UnpackPart(in, trailer->EntrySize(i), outPath, &crc)) return kKitNotAKit;
  }
  in.close();

  const uint32_t stored = trailer->StoredCrc();
  // The CRC covers the trailer with its own field zeroed, so the field is cleared before hashing
  // and stays zero in *trailer afterward.
  trailer->SetStoredCrc(0);
  crc = common::Crc32End(common::Crc32Update(crc, trailer->Bytes().data(), kKitTrailerSize));
  if (crc != stored || partBytes > length - kKitTrailerSize) {
    // As with a file that is not a kit, entry 0 then carries the whole file length.
    trailer->SetEntrySize(0, static_cast<uint32_t>(length));
    return kKitCrcMismatch;
  }
  // The boot part moves to index 0 only after the kit checks out; the entry that stood there takes
  // the boot part's old place.
  if (bootIndex > 0) trailer->SwapEntries(0, bootIndex);
  return kKitValid;
}

bool ReadFirstWord(const std::string& path, uint32_t* word) {
  std::ifstream in(path, std::ios::binary);
  uint8_t b[4] = {};
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  *word = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
          (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

int CheckFirstWord(const std::string& path, const std::string& engine) {
  uint32_t word = 0;
  if (!ReadFirstWord(path, &word)) return -1;
  int score = 0;
  auto count = [&](std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) score += (v == word) ? 1 : 0;
  };
  // Engines are matched on their first six characters, so anything after those is ignored.
  auto first6 = [&](const char* name) { return engine.compare(0, 6, name) == 0; };

  if (first6("TK3914")) count({0xEA000041, 0xEA000027, 0xEA000016});
  if (first6("TK7250")) count({0xEA00002A, 0xEA000029, 0xEA000016});
  if (first6("TK4468") || first6("TK2596") || first6("TK6673")) count({0xEA000029, 0xEA000016});
  if (first6("TK8031")) count({0xEA00002D, 0xEA000016});
  // These engines accept one first word and return before any scoring.
  if (first6("TK4851") && word == 0xFF800060) return 0;
  if ((first6("TK3705") || first6("TK6029")) && word == 0x00088B1F) return 0;
  if (first6("TK5182") || engine.compare(0, 5, "JT410") == 0 ||
      StartsWith(engine, "TK3705(Tarn)") || first6("TK9347")) {
    count({0x45584555, 0xEA000019, 0xEA000041});
  }
  if (engine.compare(0, 5, "JT655") == 0) count({0x45584555, 0x00030101, 0x45584555});

  // A score of 0 gives -1, 1 gives 0, and 2 or more gives 1. A JT655 image starting with
  // 0x45584555 scores 2, because that value is listed twice.
  if (score == 0) return -1;
  return score == 1 ? 0 : 1;
}

bool KitFitsEngine(const std::string& selectedEngine, const KitTrailer& trailer) {
  // This is a prefix test: a selected "TK7250" fits a kit engine "TK7250-A" but not "TK725", and
  // an empty selection fits any kit.
  return trailer.Engine().compare(0, selectedEngine.size(), selectedEngine) == 0 &&
         trailer.Engine().size() >= selectedEngine.size();
}

KitDescription DescribeKit(const KitTrailer& trailer) {
  KitDescription d;
  d.information = "Version: " + trailer.Version() + "\r\nRelease: " + trailer.Release() +
                  "\r\nEngine: " + trailer.Engine();
  d.products = "Product:\r\n  " + trailer.Product() + "\r\nEspecial: " + trailer.Especial() +
               "\r\nFileList:";
  // Entry 0 is listed even when its size is 0; the loop stops before the first zero-sized entry
  // after it.
  for (int i = 0; i < kKitMaxEntries; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "\r\n  %d -- Name:%s (%dBytes)", i,
                  trailer.EntryName(i).c_str(), static_cast<int>(trailer.EntrySize(i)));
    d.products += line;
    if (i + 1 >= kKitMaxEntries || trailer.EntrySize(i + 1) == 0) break;
  }
  return d;
}

void RemoveUnpackedFiles(const std::string& unpackDir, const KitTrailer& trailer) {
  if (unpackDir.empty()) return;
  std::error_code ec;
  // Every removal takes an error code, so a missing file is passed over without an exception.
  fs::remove(fs::path(unpackDir) / "file.txt", ec);
  for (int i = 0; i < kKitMaxEntries && trailer.EntrySize(i) != 0; ++i) {
    const std::string part = UnpackedPartPath(unpackDir, trailer.EntryType(i));
    if (!part.empty()) fs::remove(part, ec);
  }
  fs::remove(fs::path(unpackDir) / "vKit_unknown.bin", ec);
  fs::remove(unpackDir, ec);  // fails quietly while other files remain
}

}  // namespace flasher
