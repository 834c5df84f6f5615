// A helper program on a two-way stream: bytes go there and back, it holds none of the program's
// descriptors, and one that is silent, gone or missing is reported, never waited on for good.
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/posix/helper_process.h"

namespace {

uint64_t In(int ms) {
  return platform::MonotonicMs() + static_cast<uint64_t>(ms);
}

TEST(HelperProcess, BytesGoThereAndBack) {
  platform::HelperProcess cat;
  ASSERT_TRUE(cat.Start("/bin/cat", {}, nullptr));
  std::string sent(60000, '\0');  // more than one read of the stream takes
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(cat.Send(sent.data(), sent.size(), In(10000)));
  std::string back(sent.size(), 'x');
  ASSERT_TRUE(cat.Receive(back.data(), back.size(), In(10000)));
  EXPECT_EQ(back, sent);
}

TEST(HelperProcess, HoldsNoDescriptorOfTheProgram) {
  int probe[2];
  ASSERT_EQ(::pipe(probe), 0);  // without close-on-exec
  platform::HelperProcess shell;
  const std::string check =
      "test -e /proc/self/fd/" + std::to_string(probe[0]) + " && echo open || echo shut";
  ASSERT_TRUE(shell.Start("/bin/sh", {"-c", check}, nullptr));
  char answer[5] = {};
  ASSERT_TRUE(shell.Receive(answer, 4, In(10000)));
  EXPECT_STREQ(answer, "shut");
  ::close(probe[0]);
  ::close(probe[1]);
}

TEST(HelperProcess, SilentGoneAndMissingHelpersAreReported) {
  int error = 0;
  platform::HelperProcess missing;
  EXPECT_FALSE(missing.Start("/nonexistent/velcon-helper", {}, &error));
  EXPECT_EQ(error, ENOENT);
  char byte = 0;
  EXPECT_FALSE(missing.Send(&byte, 1, In(100)));

  // A helper that never answers: the receive ends at its deadline, and Stop ends the helper.
  platform::HelperProcess silent;
  ASSERT_TRUE(silent.Start("/bin/sleep", {"60"}, nullptr));
  const uint64_t start = platform::MonotonicMs();
  EXPECT_FALSE(silent.Receive(&byte, 1, In(200)));
  EXPECT_GE(platform::MonotonicMs() - start, 200u);
  silent.Stop();
  EXPECT_FALSE(silent.Started());

  // A helper that has ended: its stream ends, and a send fails (instead of raising SIGPIPE,
  // which would end this test program).
  platform::HelperProcess gone;
  ASSERT_TRUE(gone.Start("/bin/true", {}, nullptr));
  EXPECT_FALSE(gone.Receive(&byte, 1, In(10000)));
  const std::string lot(1 << 20, 'x');
  EXPECT_FALSE(gone.Send(lot.data(), lot.size(), In(10000)));
}

}  // namespace
