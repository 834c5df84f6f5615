// The decoder helper and the exchange with it: what a helper answers comes back as codes, and a
// helper that dies, hangs, talks nonsense or is missing makes its picture fail, never the
// program, while the next picture is decoded again.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "sim/picture.h"
#include "support/run_command.h"
#include "tools/decoder/protocol.h"
#include "tools/picture_decode.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

TEST(DecoderProtocol, CodesSurviveTheTextAndBrokenTextIsRefused) {
  FoundCode data;
  data.format = "QRCode";
  data.text = std::string("A\0\r\n\xff z", 7);  // every byte, control characters included
  for (int i = 0; i < 4; ++i) data.corners[i] = {-3 + i, 1000 * i};
  FoundCode empty;  // a code that holds no data
  empty.format = "Code128";
  bool failed = true;
  const std::vector<FoundCode> back =
      decoder::CodesFromText(decoder::CodesToText({data, empty}), &failed);
  EXPECT_FALSE(failed);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].format, data.format);
  EXPECT_EQ(back[0].text, data.text);
  EXPECT_EQ(back[0].corners[3].x, 0);
  EXPECT_EQ(back[0].corners[3].y, 3000);
  EXPECT_EQ(back[1].text, "");

  for (const char* broken : {"QRCode 1 2 3\n", "QRCode 1 2 3 4 5 6 7 8 414\n",
                             "QRCode 1 2 3 4 5 6 7 8 4G\n", "QRCode x 2 3 4 5 6 7 8 41\n"}) {
    SCOPED_TRACE(broken);
    EXPECT_TRUE(decoder::CodesFromText(broken, &failed).empty());
    EXPECT_TRUE(failed);
  }

  EXPECT_TRUE(decoder::ValidSize(640, 480));
  EXPECT_FALSE(decoder::ValidSize(0, 480));
  EXPECT_FALSE(decoder::ValidSize(65536, 65536));  // a product that overflows 32 bits
}

// The helper program itself: it ends quietly at the end of its input (its program has closed the
// stream, or died) and at once on a malformed request, which no later request could follow.
TEST(DecoderHelper, TheHelperEndsWithItsInputOrAtNonsense) {
  const std::string helper = testsupport::ProgramPath(decoder::kProgramName);
  struct Case {
    const char* name;
    const char* input;  // printf format
    int exitCode;
    const char* answer;  // od -An -tx1 of what it wrote
  };
  const Case cases[] = {
      {"no request", "", 0, ""},
      {"a flat 2 x 1 picture, then the end", "\\002\\0\\0\\0\\001\\0\\0\\0\\200\\200", 0,
       " 00 00 00 00\n"},
      {"a picture of no pixels", "\\0\\0\\0\\0\\001\\0\\0\\0", 2, ""},
      {"too large a picture", "\\0\\0\\001\\0\\0\\0\\001\\0", 2, ""},
      {"a request cut short", "\\002\\0\\0\\0\\001\\0\\0\\0\\200", 2, ""},
      {"a header cut short", "\\002\\0", 2, ""},
  };
  const std::string answer =
      (fs::temp_directory_path() / ("velcon-decoder-answer-" + std::to_string(::getpid())))
          .string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::CommandRun run =
        testsupport::RunCommand("printf '" + std::string(c.input) + "' | " + helper + " >" +
                                answer + "; code=$?; od -An -tx1 " + answer + "; exit $code");
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.answer);
  }
  fs::remove(answer);
}

// A helper program of the test's own: a shell script.
std::string FakeHelper(const std::string& name, const std::string& body) {
  const fs::path path = fs::temp_directory_path() /
                        ("velcon-fake-decoder-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path.string();
}

TEST(DecoderHelper, AHelperThatFailsCostsOnlyItsPicture) {
  const uint8_t pixel = 128;  // a 1 x 1 picture: a request of 9 bytes
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"aborts", "kill -ABRT $$"},
      {"hangs", "exec sleep 60"},
      {"answers-too-long", "head -c 9 >/dev/null; printf 'ZZZZ'; exec sleep 60"},
      {"answers-nonsense", "head -c 9 >/dev/null; printf '\\003\\000\\000\\000abc'; exec sleep 60"},
      {"ends-mid-answer", "head -c 9 >/dev/null; printf '\\010\\000\\000\\000abc'"},
  };
  std::vector<std::string> scripts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripts.push_back(FakeHelper(c.name, c.body));
    UseDecoderProgram(scripts.back(), 500);
    const uint64_t start = platform::MonotonicMs();
    bool failed = false;
    EXPECT_TRUE(DecodePixels(&pixel, 1, 1, &failed).empty());
    EXPECT_TRUE(failed);
    EXPECT_LT(platform::MonotonicMs() - start, 10000u);
  }
  UseDecoderProgram("/nonexistent/velcon-decoder");
  bool failed = false;
  EXPECT_TRUE(DecodePixels(&pixel, 1, 1, &failed).empty());
  EXPECT_TRUE(failed);

  // A helper that serves one picture and ends: the next picture starts it afresh.
  scripts.push_back(
      FakeHelper("serves-once", "head -c 9 >/dev/null; printf '\\000\\000\\000\\000'"));
  UseDecoderProgram(scripts.back());
  for (int picture = 0; picture < 3; ++picture) {
    SCOPED_TRACE(picture);
    DecodePixels(&pixel, 1, 1, &failed);
    EXPECT_FALSE(failed);
  }

  // The installed helper reads the codes again after all that.
  UseDecoderProgram("");
  const std::vector<uint8_t> label =
      sim::CapturedPicture({640, 480}, 0, {"QR", "AFTER-THE-FAILURES"});
  const std::vector<FoundCode> found = DecodePixels(label.data(), 640, 480, &failed);
  EXPECT_FALSE(failed);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "AFTER-THE-FAILURES");
  for (const std::string& script : scripts) fs::remove(script);
}

}  // namespace
}  // namespace tools
