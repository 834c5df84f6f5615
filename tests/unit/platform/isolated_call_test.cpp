// Running a call in a copy of the process: its text comes back; a copy that aborts or never
// ends costs only itself.
#include <unistd.h>

#include <cstdlib>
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

  EXPECT_EQ(platform::RunIsolated([]() -> std::string { std::abort(); }, 10000, &out),
            platform::IsolatedResult::kFailed);
  EXPECT_EQ(out, "");

  // A copy that never finishes (it waits on a pipe nobody writes) is ended at the time limit.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(platform::RunIsolated(
                [&] {
                  char c;
                  (void)::read(fds[0], &c, 1);
                  return std::string("late");
                },
                200, &out),
            platform::IsolatedResult::kTimedOut);
  EXPECT_EQ(out, "");
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
