/*
 * Tests the fixed-size configuration image and its save and load. Each test works in a per-process
 * temporary folder, fills a store with alternating values, and takes a snapshot so that any later
 * change is visible. The image starts with an 11-byte version tag followed by block data in
 * little-endian order. A file that is loaded must restore exactly the saved values. A bad, missing
 * or unwritable file must be refused with its message and must leave the store unchanged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "params/catalogue.h"
#include "params/config_file.h"
#include "params/messages.h"
#include "params/setting_codes.h"

namespace params {
namespace {

namespace fs = std::filesystem;

class ConfigFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process ID in the folder name keeps two test processes running at the same time from
    // sharing files.
    dir_ = fs::temp_directory_path() / ("velcon-params-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A test removes write permission from the folder, so write permission is restored before
    // remove_all, which would otherwise fail to delete the contents.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static void Fill(ParameterStore& store) {
    // `n` advances once per row: numbers alternate 0 and 1, and texts cycle from "t1" to "t0". Two
    // stores filled this way therefore hold identical values.
    int n = 1;
    for (const ParamDef& p : Catalogue()) {
      if (p.kind == Kind::Text)
        store.SetText(p, "t" + std::to_string(n++ % 10));
      else
        store.Set(p, static_cast<uint32_t>(n++ % 2));
    }
    // Taking the snapshot makes the filled values the "as read" state, so AnyChanged starts out
    // false.
    store.SnapshotAll();
  }
  fs::path dir_;
};

TEST_F(ConfigFile, ImageLayoutAndRoundTripWithoutChanges) {
  ParameterStore store;
  Fill(store);
  // The values 0x01 at image byte 11 and 0x04 at byte 14 show that block 188 slot 0 starts right
  // after the tag and is stored least significant byte first.
  store.Block(188)[0] = 0x04030201;
  const auto image = BuildConfigImage(store);
  ASSERT_EQ(image.size(), kConfigFileSize);
  EXPECT_EQ(std::string(image.begin(), image.begin() + 11), "1.00.00.001");
  EXPECT_EQ(image[11], 0x01);
  EXPECT_EQ(image[14], 0x04);
  EXPECT_EQ(image[127], static_cast<uint8_t>(store.Block(187)[0]));
  EXPECT_EQ(image[1123], static_cast<uint8_t>(store.Block(183)[0]));
  // Slot 0 is reset and the store is snapshotted again, so the saved file equals the snapshot and
  // loading it must report no changes.
  store.Block(188)[0] = 0;
  store.SnapshotAll();

  const std::string path = Path("config");
  ASSERT_TRUE(SaveConfigFile(path, store).ok);
  EXPECT_EQ(fs::file_size(path), kConfigFileSize);
  const FileResult loaded = LoadConfigFile(path, store);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.message, msg::kFileLoaded);
  EXPECT_FALSE(store.AnyChanged());
  const ChangeSet changes = CollectChanges(store, false);
  EXPECT_FALSE(changes.HasSetCodes() || changes.HasInterfaceCodes());
}

TEST_F(ConfigFile, LoadedValuesDifferFromTheDeviceAndAreSentBySave) {
  ParameterStore device;
  Fill(device);
  device.Set(*FindParam("code128.max_len"), 60);
  const std::string path = Path("config");
  ASSERT_TRUE(SaveConfigFile(path, device).ok);
  ParameterStore store;
  Fill(store);
  ASSERT_TRUE(LoadConfigFile(path, store).ok);
  // The only value that differs between the two stores is code128.max_len = 60, so loading
  // produces exactly one set command.
  EXPECT_EQ(CollectChanges(store, false).setBatch, "QXT0400040=060;");
}

TEST_F(ConfigFile, BadFilesAreRefusedAndChangeNothing) {
  ParameterStore reference;
  Fill(reference);
  const auto image = BuildConfigImage(reference);
  const std::string good(image.begin(), image.end());
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"other version", "1.00.00.002" + good.substr(11), msg::kNotSameVersion},
      {"shorter than the tag", "1.00", msg::kNotSameVersion},
      {"tag only", "1.00.00.001", msg::kReadFail},
      {"twelve bytes", "1.00.00.001\x07", msg::kFileWrongSize},
      {"one byte short", good.substr(0, kConfigFileSize - 1), msg::kFileWrongSize},
      {"one byte long", good + "x", msg::kFileWrongSize},
  };
  for (const auto& c : cases) {
    ParameterStore store;
    Fill(store);
    const std::string path = Path("bad");
    Write(path, c.bytes);
    const FileResult r = LoadConfigFile(path, store);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_FALSE(store.AnyChanged()) << c.what;
  }
}

TEST_F(ConfigFile, UnreadableAndUnwritableFilesAreReportedWithTheReason) {
  ParameterStore store;
  Fill(store);
  FileResult r = LoadConfigFile(Path("missing"), store);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find(msg::kFileNotRead), std::string::npos);
  // The message combines the fixed text with the operating system's reason, which for a missing
  // file contains "No such file".
  EXPECT_NE(r.message.find("No such file"), std::string::npos);
  EXPECT_FALSE(store.AnyChanged());

  // An existing file in a folder that cannot be written keeps its old content.
  const std::string path = Path("kept");
  Write(path, "old");
  // With only read and execute permission on the folder, no new entry can be created in it, yet
  // the existing file must still read "old" afterwards.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  r = SaveConfigFile(path, store);
  fs::permissions(dir_, fs::perms::owner_all);
  // Root bypasses permission checks, so these expectations hold only for other users.
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(msg::kFileNotWritten), std::string::npos);
    // The message must be longer than the bare constant, which means a reason was added to it.
    EXPECT_GT(r.message.size(), std::string(msg::kFileNotWritten).size());
    std::ifstream in(path);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "old");
  }
  r = SaveConfigFile((dir_ / "no-such-folder" / "x").string(), store);
  EXPECT_FALSE(r.ok);
}

}  // namespace
}  // namespace params
