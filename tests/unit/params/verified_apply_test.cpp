// A verified apply against devices that fail at each step: what each setting is reported as.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "params/profile.h"
#include "params/value_text.h"
#include "params/verified_apply.h"
#include "support/fake_link.h"

namespace {

using params::SettingStatus;
using testsupport::FakeLink;

// batchAnswer is the reply to any write starting with "QXT"; every other write, such as a
// read-back query, gets an empty reply.
struct Case {
  const char* device;
  std::string batchAnswer;  // what a set batch gets back
  bool linkOpen;
  SettingStatus expected;
};

// Two profile settings are edited (code11.max_len 40, code39.enable 1) plus interface.baud, which
// an apply leaves out, so exactly two settings are reported. The expected batch lists code39
// before code11, against the edit order. An acknowledged batch whose queries go unanswered gives
// NotReadBack. A refusal or a silent batch gives Refused. A closed link gives NotSent and no batch
// written.
TEST(VerifiedApply, EachSettingSaysHowFarItGot) {
  const Case cases[] = {
      {"acknowledges, then answers no query", "\x06", true, SettingStatus::NotReadBack},
      {"refuses the batch", "\x15", true, SettingStatus::Refused},
      {"does not answer the batch", "", true, SettingStatus::Refused},
      {"is gone before anything is sent", "\x06", false, SettingStatus::NotSent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    // rfind(prefix, 0) == 0 is a prefix test. c is captured by reference and stays valid for the
    // whole loop body.
    FakeLink link([&c](const std::string& w) {
      return w.rfind("QXT", 0) == 0 ? c.batchAnswer : std::string();
    });
    // The link is closed before the transport is given it, so the apply fails before anything is
    // written.
    if (!c.linkOpen) link.Close();
    devlink::CCommandTransport transport;
    transport.SetLink(&link);
    params::ParameterStore store;
    std::string error;
    ASSERT_TRUE(
        params::SetValueFromText(store, *params::FindParam("code11.max_len"), "40", &error));
    ASSERT_TRUE(params::SetValueFromText(store, *params::FindParam("code39.enable"), "1", &error));
    // Not a profile setting: never sent by an apply, whatever the store says.
    ASSERT_TRUE(
        params::SetValueFromText(store, *params::FindParam("interface.baud"), "19200", &error));
    const params::ApplyOutcome outcome =
        params::ApplyVerified(store, transport, nullptr, params::JobControl{});
    ASSERT_EQ(outcome.settings.size(), 2u);
    for (const params::AppliedSetting& s : outcome.settings) EXPECT_EQ(s.status, c.expected);
    EXPECT_FALSE(outcome.AllVerified());
    std::vector<std::string> batches;
    for (const std::string& w : link.WrittenTexts())
      if (w.rfind("QXT", 0) == 0) batches.push_back(w);
    EXPECT_EQ(batches, c.linkOpen ? std::vector<std::string>{"QXT0408020;0415040=040;"}
                                  : std::vector<std::string>{});
  }
}

// A fresh store differs from its baseline nowhere, so the apply reports an empty list. AllVerified
// holds on that empty list, and the link sees no write at all, not even a query.
TEST(VerifiedApply, NothingDiffersNothingIsSent) {
  FakeLink link([](const std::string&) { return std::string("\x06"); });
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  params::ParameterStore store;
  const params::ApplyOutcome outcome =
      params::ApplyVerified(store, transport, nullptr, params::JobControl{});
  EXPECT_TRUE(outcome.settings.empty());
  EXPECT_TRUE(outcome.AllVerified());
  EXPECT_TRUE(link.WrittenTexts().empty());
}

}  // namespace
