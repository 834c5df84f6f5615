/*
 * Runs ReadSection against a scripted fake link. The fake device answers only "G" and "B", each
 * with a minimal answer frame, and sends nothing for any other query. The tests check the query
 * count and order, what gets decoded, the final progress value, and that a snapshot is taken only
 * after a complete read. They also check that an abort or a closed link ends the read without
 * marking it done.
 */
#include <gtest/gtest.h>

#include <string>

#include "link/command_transport.h"
#include "link/frames.h"
#include "params/catalogue.h"
#include "params/read_job.h"
#include "support/fake_link.h"

namespace params {
namespace {

using testsupport::FakeLink;

std::string AnswerFrame(const std::string& payload) {
  // Header 0x02 0x00, then the payload length as two big-endian bytes; "GV9.9" (5 bytes) gives 00
  // 05.
  std::string f = {char(0x02), char(0x00), char(payload.size() >> 8), char(payload.size() & 0xFF)};
  return f + payload + char(0x00);  // the checksum is not looked at
}

// A device that answers "G" with a version text and "B" with prefix order 4, and nothing else.
std::string Frame(const char* query) {
  // The query frames come from BuildQueryFrame itself, so the comparisons below follow whatever
  // frame format it produces.
  const auto f = devlink::BuildQueryFrame(query);
  return std::string(f.begin(), f.end());
}

std::string Answer(const std::string& written) {
  if (written == Frame("G")) return AnswerFrame("GV9.9");
  if (written == Frame("B")) return AnswerFrame("B4");
  return {};
}

TEST(ReadJob, GeneralReadSendsItsQueriesDecodesAndSnapshots) {
  FakeLink link(Answer);
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  ParameterStore store;
  float lastProgress = -1;
  JobControl control;
  control.progress = [&](float p) { lastProgress = p; };
  // A null section argument selects the general read of 41 queries, as the query count below
  // confirms.
  const ReadResult r = ReadSection(store, transport, nullptr, control);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.queries, 41);
  // Only the "G" and "B" answers are accepted; every other query goes unanswered.
  EXPECT_EQ(r.accepted, 2);
  EXPECT_EQ(lastProgress, 100.0f);
  ASSERT_EQ(link.WrittenTexts().size(), 41u);
  EXPECT_EQ(link.WrittenTexts()[0], Frame("0"));
  EXPECT_EQ(link.WrittenTexts()[1], Frame("B"));
  EXPECT_EQ(store.GetText(*FindParam("device.firmware_version")), "V9.9");
  EXPECT_EQ(store.Get(*FindParam("prefix.order")), 4u);
  // The read ends with a snapshot, so the freshly decoded values count as unchanged.
  EXPECT_FALSE(store.AnyChanged());
}

TEST(ReadJob, AbortEndsTheWalkWithoutDoneOrSnapshot) {
  FakeLink link(Answer);
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  ParameterStore store;
  int frames = 0;
  JobControl control;
  // The abort check becomes true after three progress calls, so exactly three queries are written
  // before the walk stops.
  control.aborted = [&] { return frames >= 3; };
  control.progress = [&](float) { ++frames; };
  const ReadResult r = ReadSection(store, transport, nullptr, control);
  EXPECT_FALSE(r.done);
  EXPECT_TRUE(r.aborted);
  EXPECT_EQ(link.WrittenTexts().size(), 3u);
  // "B" was the second query, so its value was decoded before the abort, but without a final
  // snapshot block 185 still shows as changed.
  EXPECT_TRUE(store.BlockChanged(185));  // prefix order decoded but not settled
}

TEST(ReadJob, LostLinkIsNotADoneRead) {
  FakeLink link(Answer);
  // The link is closed before the transport uses it, so every write fails and the result reports a
  // lost link.
  link.Close();
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  ParameterStore store;
  const ReadResult r = ReadSection(store, transport, nullptr, JobControl{});
  EXPECT_FALSE(r.done);
  EXPECT_TRUE(r.linkLost);
}

}  // namespace
}  // namespace params
