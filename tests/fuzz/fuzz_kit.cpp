// Firmware kits: whatever file the user picks is parsed, described and unpacked into the private
// folder, then cleaned up. Kits built from the fuzzer's parts must parse back to what went in.

#include <filesystem>
#include <map>

#include "common/crc32.h"
#include "flasher/firmware_kit.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// Removes the files unpacked for the trailer's parts, then requires the unpack folder itself to be
// gone, so a stray file left in it fails the run.
void CheckCleanedUp(const std::string& unpackDir, const flasher::KitTrailer& trailer) {
  flasher::RemoveUnpackedFiles(unpackDir, trailer);
  FUZZ_CHECK(!fs::exists(unpackDir), "unpacked parts left behind");
}

// Any bytes as a kit file.
void ParseAnyFile(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ScratchPath("any.kit");
  const std::string unpackDir = fuzz::ScratchPath("vKit");
  fuzz::WriteFile(path, data, size);
  flasher::KitTrailer trailer;
  // ParseKit fills the trailer and unpacks into unpackDir; whatever the bytes are, only these
  // three verdicts may come back.
  const int result = flasher::ParseKit(path, &trailer, unpackDir);
  FUZZ_CHECK(result == flasher::kKitValid || result == flasher::kKitNotAKit ||
                 result == flasher::kKitCrcMismatch,
             "unexpected parse result");
  // DescribeKit also runs on refused kits, so its text must begin with the version line whatever
  // the trailer holds.
  const flasher::KitDescription d = flasher::DescribeKit(trailer);
  FUZZ_CHECK(d.information.rfind("Version: ", 0) == 0, "description without its version line");
  if (result == flasher::kKitValid) {
    // The sum is 64-bit so that many large entry sizes cannot wrap. For example, parts of 100 and
    // 50 bytes need a file of at least 150 bytes plus the trailer.
    uint64_t total = 0;
    for (int i = 0; i < trailer.PartCount(); ++i) total += trailer.EntrySize(i);
    FUZZ_CHECK(total + flasher::kKitTrailerSize <= size, "valid kit claims more than the file");
  }
  // Cleanup runs after every verdict, since a refused kit may still have unpacked some parts.
  CheckCleanedUp(unpackDir, trailer);
}

// A kit as the maker's tool builds it: parts back to back, the trailer last with its CRC.
void RoundTrip(FuzzedDataProvider& in) {
  static const char* kTypes[] = {"kern", "boot", "appl", "flah", "xxxx"};
  flasher::KitTrailer built;
  std::memcpy(built.Bytes().data(), "vKit", 4);
  built.SetEngine(in.ConsumeRandomLengthString(40));
  built.SetVersion(in.ConsumeRandomLengthString(30));
  built.SetRelease(in.ConsumeRandomLengthString(20));
  built.SetEspecial(in.ConsumeRandomLengthString(30));
  built.SetProduct(in.ConsumeRandomLengthString(110));
  // At least one part, so the file always has part bytes before the trailer.
  const int parts = in.ConsumeIntegralInRange(1, flasher::kKitMaxEntries);
  std::vector<std::vector<uint8_t>> data(parts);
  std::vector<uint8_t> file;
  for (int i = 0; i < parts; ++i) {
    // Each name begins with one of the five types and goes on with fuzzer text.
    const std::string name =
        std::string(kTypes[in.ConsumeIntegralInRange(0, 4)]) + in.ConsumeRandomLengthString(30);
    data[i] = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 2000));
    // ConsumeBytes gives fewer bytes once the input runs out; an empty part gets one zero byte, so
    // every entry size is at least 1.
    if (data[i].empty()) data[i].push_back(0);
    built.SetEntry(i, name, static_cast<uint32_t>(data[i].size()), in.ConsumeIntegral<int32_t>());
    file.insert(file.end(), data[i].begin(), data[i].end());
  }
  // The CRC runs over all part bytes and then over the trailer as it stands before SetStoredCrc,
  // so the parser must leave the stored field out of its own sum in the same way.
  uint32_t crc = common::Crc32Update(common::Crc32Begin(), file.data(), file.size());
  crc = common::Crc32End(common::Crc32Update(crc, built.Bytes().data(), built.Bytes().size()));
  built.SetStoredCrc(crc);
  file.insert(file.end(), built.Bytes().begin(), built.Bytes().end());

  const std::string path = fuzz::ScratchPath("built.kit");
  const std::string unpackDir = fuzz::ScratchPath("vKit");
  fuzz::WriteFile(path, file.data(), file.size());
  flasher::KitTrailer parsed;
  FUZZ_CHECK(flasher::ParseKit(path, &parsed, unpackDir) == flasher::kKitValid,
             "a well-built kit is refused");
  FUZZ_CHECK(parsed.PartCount() == parts, "part count changed");
  FUZZ_CHECK(parsed.Engine() == built.Engine() && parsed.Version() == built.Version() &&
                 parsed.Product() == built.Product(),
             "trailer texts changed");

  // The boot part comes first; the others keep their order.
  std::vector<int> order(parts);
  for (int i = 0; i < parts; ++i) order[i] = i;
  // The last entry typed boot is swapped with entry 0. With the types appl, boot, kern, boot, the
  // order becomes 3, 1, 2, 0.
  int lastBoot = -1;
  for (int i = 0; i < parts; ++i) {
    if (built.EntryType(i) == "boot") lastBoot = i;
  }
  if (lastBoot > 0) std::swap(order[0], order[lastBoot]);
  // UnpackedPartPath depends only on the type, so parts sharing a type share one file; contents
  // are compared only for types that occur once.
  std::map<std::string, int> typeCount;
  for (int i = 0; i < parts; ++i) ++typeCount[built.EntryType(i)];
  for (int i = 0; i < parts; ++i) {
    const int from = order[i];
    FUZZ_CHECK(parsed.EntryName(i) == built.EntryName(from), "part name moved");
    FUZZ_CHECK(parsed.EntrySize(i) == built.EntrySize(from), "part size moved");
    const std::string unpacked = flasher::UnpackedPartPath(unpackDir, built.EntryType(from));
    // An empty path skips the content check for that type.
    if (!unpacked.empty() && typeCount[built.EntryType(from)] == 1) {
      FUZZ_CHECK(fuzz::ReadFile(unpacked) == data[from], "unpacked part differs");
    }
  }
  const flasher::KitDescription d = flasher::DescribeKit(parsed);
  // The information text is exactly version, release and engine, joined by CRLF.
  FUZZ_CHECK(d.information == "Version: " + built.Version() + "\r\nRelease: " + built.Release() +
                                  "\r\nEngine: " + built.Engine(),
             "kit information differs");
  CheckCleanedUp(unpackDir, parsed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The low bit of the first byte picks a built kit or arbitrary file bytes; the rest of the input
  // feeds the chosen case.
  if (data[0] & 1) {
    FuzzedDataProvider in(data + 1, size - 1);
    RoundTrip(in);
  } else {
    ParseAnyFile(data + 1, size - 1);
  }
  return 0;
}
