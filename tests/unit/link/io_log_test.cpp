/*
 * Checks the I/O log: the exact text of one line built from a time, some bytes and a direction,
 * appending lines to a file and truncating it, and what happens when the log file cannot be
 * created. In that case Reset and Append return false, while a probe and an answer read given that
 * log still succeed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "link/answer_frame.h"
#include "link/io_log.h"
#include "support/fake_link.h"

using testsupport::Bytes;
using testsupport::FakeLink;

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class IOLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs of the suite out of each other's folders.
    dir_ = fs::temp_directory_path() / ("velcon-iolog-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    path_ = dir_ / "IO.Log";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  fs::path path_;
};

}  // namespace

TEST(IOLogFormat, StampMarkLowerCaseHexAndCrLf) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 5;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_sec = 9;
  when.tm_isdst = -1;
  const std::time_t t = std::mktime(&when);
  const uint8_t bytes[] = {0x7E, 0x00, 0xAB, 0x3F};
  // Each byte is two lower-case hex digits plus a space, so a space also follows the last byte
  // before the CR LF.
  EXPECT_EQ(devlink::IOLog::FormatLine(t, bytes, 4, devlink::IOLog::kSent),
            "[2026.01.05 07:08:09] >> 7e 00 ab 3f \r\n");
  EXPECT_EQ(devlink::IOLog::FormatLine(t, bytes, 1, devlink::IOLog::kReceived),
            "[2026.01.05 07:08:09] << 7e \r\n");
  EXPECT_EQ(devlink::IOLog::FormatLine(t, nullptr, 0, devlink::IOLog::kReceived),
            "[2026.01.05 07:08:09] << \r\n");
  // A direction other than the two constants, here 2, prints no arrow.
  EXPECT_EQ(devlink::IOLog::FormatLine(t, bytes, 1, 2), "[2026.01.05 07:08:09] 7e \r\n");
}

TEST_F(IOLogFile, AppendsLinesAndResetEmpties) {
  devlink::IOLog log(path_.string());
  const uint8_t probe = '?';
  ASSERT_TRUE(log.Append(&probe, 1, devlink::IOLog::kSent));
  ASSERT_TRUE(log.Append(nullptr, 0, devlink::IOLog::kReceived));
  // Only the shape of the stamp is matched, because Append uses the current time; '?' is 0x3f.
  const std::regex lines(R"(\[\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}\] >> 3f \r\n)"
                         R"(\[\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}\] << \r\n)");
  EXPECT_TRUE(std::regex_match(ReadFile(path_), lines)) << ReadFile(path_);
  ASSERT_TRUE(log.Reset());
  EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(IOLogFile, AnUnwritableLogDoesNotStopTheExchange) {
  // A file where the folder should be: no one, root included, can create the log there.
  std::ofstream(dir_ / "not-a-folder") << "x";
  devlink::IOLog log((dir_ / "not-a-folder" / "IO.Log").string());
  EXPECT_FALSE(log.Reset());
  const uint8_t b = 1;
  EXPECT_FALSE(log.Append(&b, 1, devlink::IOLog::kSent));

  FakeLink link;
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  link.OnWrite([](FakeLink& l, const std::vector<uint8_t>& w) {
    // The one-byte '?' gets '!', and any longer write gets a six-byte answer, so the probe and the
    // answer read below both find what they wait for.
    if (w == Bytes({'?'})) l.Feed(Bytes({'!'}));
    if (w.size() > 1) l.Feed(Bytes({0x02, 0x00, 0x00, 0x01, 'v', 0x00}));
  });
  EXPECT_TRUE(devlink::Probe(transport, 0, &log));
  const auto query = devlink::BuildQueryFrame("G");
  ASSERT_EQ(transport.WriteBytes(query.data(), static_cast<int>(query.size()), 0), 7);
  log.Append(query.data(), query.size(), devlink::IOLog::kSent);
  devlink::AnswerArea area;
  EXPECT_EQ(devlink::ReceiveAnswerFrame(transport, area, 0, &log), devlink::AnswerResult::kOk);
}
