/*
 * Helpers for tests that need firmware kit files. BuildKit lays the given parts back to back and
 * appends a KitTrailer whose entries, fixed header text and crc describe them. PatternBytes makes
 * repeatable filler data, and WriteBytes and ReadBytes move whole byte vectors to and from disk.
 * TempFolder gives a test its own directory, which is deleted with the object.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/crc32.h"
#include "flasher/firmware_kit.h"

namespace testsupport {

// Builds firmware kits the way the maker's kit tool does: parts back to back from offset 0, the
// 588-byte trailer last, its crc over every part and the trailer with the crc field zeroed.
struct KitPart {
  std::string name;
  std::vector<uint8_t> data;
  int32_t flashSlot = 0;
};

// Entry i of the trailer describes parts[i], so the order of the parts is both their order in the
// file and their order in the trailer; only the engine text can be chosen, and the other header
// fields are fixed.
inline std::vector<uint8_t> BuildKit(const std::vector<KitPart>& parts,
                                     const std::string& engine = "TK5182") {
  flasher::KitTrailer trailer;
  trailer.Bytes()[0] = 'v';
  trailer.Bytes()[1] = 'K';
  trailer.Bytes()[2] = 'i';
  trailer.Bytes()[3] = 't';
  trailer.SetEngine(engine);
  trailer.SetVersion("V3.2.1");
  trailer.SetRelease("2010-06-01");
  trailer.SetEspecial("none");
  trailer.SetProduct("JT410,GA520X+");
  std::vector<uint8_t> file;
  for (size_t i = 0; i < parts.size(); ++i) {
    trailer.SetEntry(static_cast<int>(i), parts[i].name,
                     static_cast<uint32_t>(parts[i].data.size()), parts[i].flashSlot);
    file.insert(file.end(), parts[i].data.begin(), parts[i].data.end());
  }
  // One crc stream runs over all the part bytes and then over the trailer as it is before
  // SetStoredCrc, so the stored value can only be written after both updates.
  uint32_t crc = common::Crc32Update(common::Crc32Begin(), file.data(), file.size());
  crc = common::Crc32End(common::Crc32Update(crc, trailer.Bytes().data(), trailer.Bytes().size()));
  trailer.SetStoredCrc(crc);
  file.insert(file.end(), trailer.Bytes().begin(), trailer.Bytes().end());
  return file;
}

inline std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // An odd multiplier times seed+1 (1 to 256) is never 0 mod 2^32, and a xorshift state that
  // starts nonzero stays nonzero, so no seed gives an all-zero run; the same seed always gives the
  // same bytes.
  uint32_t x = 0x9E3779B9u * (seed + 1u);
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A private folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("burnwell-test-" +
             std::to_string(
                 std::hash<std::string>{}(std::to_string(reinterpret_cast<uintptr_t>(this)))) +
             "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
