// Running a call in a copy of the process: its text comes back; a copy that aborts or never
// ends costs only itself.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/isolated_call.h"

namespace {

TEST(IsolatedCall, TextComesBackAndFailuresStayInTheCopy) {
  std::string out;
  const std::string big(100000, 'x');  // more than a pipe holds at once
  EXPECT_EQ(platform::RunIsolated([&] { return big + "!"; }, 10000, &out),
            platform::IsolatedResult::kDone);
  EXPECT_EQ(out, big + "!");

  // The copy holds no descriptor of the program's but its own pipe.
  int probe[2];
  ASSERT_EQ(::pipe(probe), 0);
  EXPECT_EQ(platform::RunIsolated(
                [&] { return std::string(::fcntl(probe[0], F_GETFD) < 0 ? "closed" : "open"); },
                10000, &out),
            platform::IsolatedResult::kDone);
  EXPECT_EQ(out, "closed");
  ::close(probe[0]);
  ::close(probe[1]);

  EXPECT_EQ(platform::RunIsolated([]() -> std::string { std::abort(); }, 10000, &out),
            platform::IsolatedResult::kFailed);
  EXPECT_EQ(out, "");

  // A copy that never finishes (it waits on a pipe of its own that nobody writes) is ended at
  // the time limit.
  EXPECT_EQ(platform::RunIsolated(
                [] {
                  int fds[2];
                  char c;
                  if (::pipe(fds) == 0) (void)::read(fds[0], &c, 1);
                  return std::string("late");
                },
                200, &out),
            platform::IsolatedResult::kTimedOut);
  EXPECT_EQ(out, "");
}

// A crash reporter of the program (here one that leaves a file) does not report the copy's
// abort: the copy dies by the default action and the call says it failed.
char gReportPath[256];
extern "C" void LeaveCrashReport(int) {
  const int fd = ::open(gReportPath, O_CREAT | O_WRONLY, 0600);
  if (fd >= 0) ::close(fd);
}

TEST(IsolatedCall, TheProgramsCrashHandlerDoesNotRunInTheCopy) {
  const std::filesystem::path report = std::filesystem::temp_directory_path() /
                                       ("velcon-crash-report-" + std::to_string(::getpid()));
  std::filesystem::remove(report);
  std::snprintf(gReportPath, sizeof gReportPath, "%s", report.c_str());
  struct sigaction reporter {
  }, before{};
  reporter.sa_handler = LeaveCrashReport;
  ASSERT_EQ(::sigaction(SIGABRT, &reporter, &before), 0);

  std::string out;
  const auto result = platform::RunIsolated([]() -> std::string { std::abort(); }, 10000, &out);
  ::sigaction(SIGABRT, &before, nullptr);
  EXPECT_EQ(result, platform::IsolatedResult::kFailed);
  EXPECT_FALSE(std::filesystem::exists(report)) << "the copy ran the program's crash handler";
  std::filesystem::remove(report);
}

}  // namespace
