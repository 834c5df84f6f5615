#pragma once

#include <array>
#include <cstdint>
#include <string>

// Firmware files: kit files (up to four parts behind a CRC-protected 588-byte trailer) and plain
// images (one part, checked against the engine by their first word).
namespace flasher {

constexpr size_t kKitTrailerSize = 588;
constexpr int kKitMaxEntries = 4;

// Results of ParseKit.
enum KitParseResult : int {
  kKitUnreadable = -1,
  kKitCrcMismatch = -2,
  kKitNotAKit = 0,  // also: a part file could not be unpacked (the magic is then present)
  kKitValid = 1,
};

// The 588-byte kit trailer as it stands in the file (little-endian numbers).
class KitTrailer {
 public:
  KitTrailer() { Clear(); }
  void Clear() { bytes_.fill(0); }

  std::array<uint8_t, kKitTrailerSize>& Bytes() { return bytes_; }
  const std::array<uint8_t, kKitTrailerSize>& Bytes() const { return bytes_; }

  bool HasMagic() const;
  uint32_t StoredCrc() const { return ReadU32(8); }
  void SetStoredCrc(uint32_t crc) { WriteU32(8, crc); }

  std::string Engine() const { return Text(20, 32); }
  std::string Version() const { return Text(52, 24); }
  std::string Release() const { return Text(76, 16); }
  std::string Especial() const { return Text(92, 24); }
  std::string Product() const { return Text(116, 104); }

  uint32_t EntrySize(int i) const { return ReadU32(EntryOffset(i) + 4); }
  void SetEntrySize(int i, uint32_t size) { WriteU32(EntryOffset(i) + 4, size); }
  std::string EntryName(int i) const { return Text(EntryOffset(i) + 8, 32); }
  // First four characters of the name: "kern", "boot", "appl" or "flah".
  std::string EntryType(int i) const { return EntryName(i).substr(0, 4); }
  int32_t EntryFlashSlot(int i) const { return static_cast<int32_t>(ReadU32(EntryOffset(i) + 40)); }
  void SwapEntries(int a, int b);
  // Number of parts: entries up to the first of size 0.
  int PartCount() const;

  // Writers for tools and tests that build kits.
  void SetText(size_t offset, size_t size, const std::string& text);
  void SetEngine(const std::string& s) { SetText(20, 32, s); }
  void SetVersion(const std::string& s) { SetText(52, 24, s); }
  void SetRelease(const std::string& s) { SetText(76, 16, s); }
  void SetEspecial(const std::string& s) { SetText(92, 24, s); }
  void SetProduct(const std::string& s) { SetText(116, 104, s); }
  void SetEntry(int i, const std::string& name, uint32_t size, int32_t flashSlot = 0);

  static size_t EntryOffset(int i) { return 220 + 76 * static_cast<size_t>(i); }

 private:
  uint32_t ReadU32(size_t offset) const;
  void WriteU32(size_t offset, uint32_t value);
  std::string Text(size_t offset, size_t size) const;

  std::array<uint8_t, kKitTrailerSize> bytes_;
};

// File an unpacked part of the given type goes to, inside unpackDir ("vKit_kern.bin" ...);
// empty for an unknown type.
std::string UnpackedPartPath(const std::string& unpackDir, const std::string& partType);

// The folder parts are unpacked to: "vKit" inside this process's private temporary folder.
std::string DefaultUnpackDir();

// Checks a kit file, unpacks its parts into unpackDir (created when missing) and puts the boot
// part first. See KitParseResult.
int ParseKit(const std::string& path, KitTrailer* trailer, const std::string& unpackDir);

// First-word check of a plain image against an engine name: -1 mismatch or unreadable, 0 match,
// 1 match that deserves a warning.
int CheckFirstWord(const std::string& path, const std::string& engine);
// First four bytes of a file as a little-endian number; false when it cannot be read.
bool ReadFirstWord(const std::string& path, uint32_t* word);

// Whether a kit fits the selected engine: its Engine field begins with the selected name.
bool KitFitsEngine(const std::string& selectedEngine, const KitTrailer& trailer);

struct KitDescription {
  std::string information;  // "Version: ...\r\nRelease: ...\r\nEngine: ..."
  std::string products;     // "Product:\r\n  ...\r\nEspecial: ...\r\nFileList:..."
};
KitDescription DescribeKit(const KitTrailer& trailer);

// Removes the unpacked part files named by the trailer's entries, "file.txt", and the folder
// itself when it is then empty.
void RemoveUnpackedFiles(const std::string& unpackDir, const KitTrailer& trailer);

}  // namespace flasher
