// Running a call in a copy of the process: its text comes back; a copy that aborts or never
// ends costs only itself.
#include <fcntl.h>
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

}  // namespace
