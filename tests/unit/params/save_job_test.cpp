/*
 * Tests SaveChanges against a scripted fake device. The device answers plain set batches, which
 * start with "QXT" or "FWL", with one reply, and framed sets, which start with 0x7E, with another.
 * Changes are made through SetValueFromText or direct store setters, and then the test checks the
 * writes, the messages, the return value and whether values still count as changed. A refused or
 * unanswered write leaves its values changed so the next save sends them again. Interface changes
 * close the link and reset the read section.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/command_transport.h"
#include "params/catalogue.h"
#include "params/messages.h"
#include "params/save_job.h"
#include "params/value_text.h"
#include "support/fake_link.h"

namespace params {
namespace {

using testsupport::FakeLink;

// ASCII ACK (0x06) and NAK (0x15), the device's accept and refuse replies.
const std::string kAck = "\x06";
const std::string kNak = "\x15";

// A device that answers set batches with `batchAnswer` and framed sets with `framedAnswer`.
class SaveJob : public testing::Test {
 protected:
  void Device(std::string batchAnswer, std::string framedAnswer = kAck) {
    // The lambda copies both answers, so they stay valid after Device returns. Any write that is
    // neither a batch nor a framed set gets an empty reply, which counts as no answer.
    link_ = std::make_unique<FakeLink>([=](const std::string& w) {
      if (w.rfind("QXT", 0) == 0 || w.rfind("FWL", 0) == 0) return batchAnswer;
      if (!w.empty() && static_cast<uint8_t>(w[0]) == 0x7E) return framedAnswer;
      return std::string();
    });
    transport_.SetLink(link_.get());
  }
  void Change(const char* name, const char* value) {
    std::string error;
    ASSERT_TRUE(SetValueFromText(store_, *FindParam(name), value, &error)) << error;
  }
  SaveResult Save(bool factory = false) {
    SaveOptions options;
    options.factoryDataMode = factory;
    return SaveChanges(store_, transport_, nullptr, JobControl{}, options);
  }
  std::vector<std::string> Batches() const {
    std::vector<std::string> out;
    for (const auto& w : link_->WrittenTexts())
      if (w.rfind("QXT", 0) == 0) out.push_back(w);
    return out;
  }
  bool WroteFramed(const std::string& keyword) const {
    for (const auto& w : link_->WrittenTexts())
      if (w.size() > 4 && w.find(keyword) == 4) return true;
    return false;
  }

  void ExpectRetried(const std::string& answer) {
    Device(answer);
    Change("code39.enable", "1");
    SaveResult r = Save();
    // A failed save gives exactly one message and a return value of 0, and code39.enable still
    // counts as changed.
    EXPECT_EQ(r.messages, std::vector<std::string>{msg::kSaveFailed});
    EXPECT_EQ(r.returnValue, 0);
    EXPECT_TRUE(store_.ParamChanged(*FindParam("code39.enable")));
    Save();
    // The second save repeats the identical batch, which shows nothing was marked saved after the
    // first failure.
    EXPECT_EQ(Batches(), (std::vector<std::string>{"QXT0408020;", "QXT0408020;"}));
  }

  ParameterStore store_;
  devlink::CCommandTransport transport_;
  std::unique_ptr<FakeLink> link_;
};

using Messages = std::vector<std::string>;

TEST_F(SaveJob, AcknowledgedBatchCountsAsSaved) {
  Device(kAck);
  Change("code128.max_len", "60");
  SaveResult r = Save();
  EXPECT_EQ(r.messages, Messages{msg::kSaveSuccessfully});
  EXPECT_EQ(r.returnValue, 1);
  EXPECT_EQ(Batches(), std::vector<std::string>{"QXT0400040=060;"});
  EXPECT_FALSE(store_.AnyChanged());
  // The second save finds nothing changed, writes nothing, and reports kNoChange.
  r = Save();
  EXPECT_EQ(r.messages, Messages{msg::kNoChange});
  EXPECT_EQ(Batches().size(), 1u);
}

// A refused or unanswered batch leaves everything changed, so the next save repeats it.
TEST_F(SaveJob, RefusedBatchIsSentAgainNextTime) {
  ExpectRetried(kNak);
}
TEST_F(SaveJob, UnansweredBatchIsSentAgainNextTime) {
  ExpectRetried(std::string());
}

TEST_F(SaveJob, RefusedBatchWithInterfaceChangeSavesOnlyTheInterface) {
  Device(kNak);
  Change("code39.enable", "1");
  Change("interface.baud", "115200");
  const SaveResult r = Save();
  EXPECT_EQ(r.messages, (Messages{msg::kSaveFailed, msg::kInterfaceChanged}));
  EXPECT_TRUE(r.interfaceChanged);
  // The refused code39 batch is followed by its own interface batch; only the interface value is
  // saved. Afterwards the link is closed and the read section goes back to the general read.
  EXPECT_EQ(Batches(), (std::vector<std::string>{"QXT0408020;", "QXT0100080;"}));
  EXPECT_TRUE(store_.ParamChanged(*FindParam("code39.enable")));
  EXPECT_FALSE(store_.ParamChanged(*FindParam("interface.baud")));
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_EQ(store_.readSection.load(), kGeneralRead);
}

TEST_F(SaveJob, InterfaceChangeAloneClosesTheLink) {
  Device(kAck);
  store_.readSection = kReadModePage;
  Change("interface.baud", "115200");
  uint32_t reportedBaud = 0;
  SaveOptions options;
  // The callback receives the interface block; index 1 holds the new baud rate.
  options.onInterfaceChange = [&](const uint32_t* block) { reportedBaud = block[1]; };
  const SaveResult r = SaveChanges(store_, transport_, nullptr, JobControl{}, options);
  EXPECT_EQ(r.messages, Messages{msg::kInterfaceChanged});
  EXPECT_EQ(Batches(), std::vector<std::string>{"QXT0100080;"});
  EXPECT_EQ(reportedBaud, 115200u);
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_FALSE(store_.AnyChanged());
  EXPECT_EQ(store_.readSection.load(), kGeneralRead);
}

TEST_F(SaveJob, EsnGoesAloneAsFramedSet) {
  Device(kAck);
  store_.SetText(*FindParam("device.esn"), "ESN-1");
  SaveResult r = Save();
  EXPECT_EQ(r.messages, Messages{msg::kSaveSuccessfully});
  EXPECT_TRUE(WroteFramed("ESN=ESN-1"));
  // An ESN-only change is sent as a framed set and produces no set batch at all.
  EXPECT_TRUE(Batches().empty());
  EXPECT_FALSE(store_.AnyChanged());
}

TEST_F(SaveJob, RefusedEsnIsNotReportedAsSaved) {
  Device(kAck, kNak);
  store_.SetText(*FindParam("device.esn"), "ESN-1");
  const SaveResult r = Save();
  EXPECT_EQ(r.messages, (Messages{msg::kDeviceInfoNotSaved, msg::kSaveFailed}));
  EXPECT_EQ(r.returnValue, 0);
  EXPECT_TRUE(store_.ParamChanged(*FindParam("device.esn")));
}

TEST_F(SaveJob, SerialNumberNeedsFactoryDataMode) {
  Device(kAck);
  store_.SetText(*FindParam("device.serial_number"), "SN-9");
  SaveResult r = Save(false);
  EXPECT_EQ(r.messages, Messages{msg::kNoChange});
  EXPECT_TRUE(link_->WrittenTexts().empty());
  // Without factory data mode nothing is written, and the as-read serial number stays empty.
  EXPECT_EQ(store_.GetTextAsRead(*FindParam("device.serial_number")), "");

  Change("code39.enable", "1");
  r = Save(false);
  EXPECT_EQ(r.messages, Messages{msg::kSaveSuccessfully});
  // A later ordinary save succeeds but leaves the serial number pending, because it is still never
  // sent.
  EXPECT_TRUE(store_.ParamChanged(*FindParam("device.serial_number")));  // never sent

  r = Save(true);
  EXPECT_EQ(r.messages, Messages{msg::kSaveSuccessfully});
  EXPECT_TRUE(WroteFramed("~ZqMfgU~"));
  EXPECT_TRUE(WroteFramed("S/N=SN-9"));
  EXPECT_FALSE(store_.AnyChanged());
}

// A framed set as the device sees it: 7E 00, LEN big-endian, payload, 0xFF ^ LEN ^ payload.
std::string Framed(const std::string& payload) {
  const size_t len = payload.size();
  std::string frame = {'\x7E', '\x00', static_cast<char>(len >> 8), static_cast<char>(len & 0xFF)};
  uint8_t chk = 0xFF ^ static_cast<uint8_t>(len >> 8) ^ static_cast<uint8_t>(len & 0xFF);
  for (char c : payload) chk ^= static_cast<uint8_t>(c);
  return frame + payload + static_cast<char>(chk);
}

// The device strings go first, ESN then serial number then date, each of the last two behind
// its own unlock token; the set batch follows. A refusal ends the strings but not the batch.
TEST_F(SaveJob, DeviceStringsPrecedeTheBatchInTheirOrder) {
  // The framed unlock token sent before the serial number and before the date.
  const std::string token = Framed("~ZqMfgU~");
  const struct {
    const char* what;
    std::string refused;  // the one framed set the device answers with NAK, if any
    std::vector<std::string> writes;
  } cases[] = {
      {"all accepted",
       "",
       {Framed("ESN=E-20"), token, Framed("S/N=S-21"), token, Framed("DATE=2026-12-12"),
        "QXT0007010;"}},
      {"unlock refused", token, {Framed("ESN=E-20"), token, "QXT0007010;"}},
      {"serial refused",
       Framed("S/N=S-21"),
       {Framed("ESN=E-20"), token, Framed("S/N=S-21"), "QXT0007010;"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParameterStore store;
    const std::string refused = c.refused;
    // The device refuses only the one write that equals `refused` and accepts everything else,
    // including the batch.
    FakeLink link([refused](const std::string& w) { return w == refused ? kNak : kAck; });
    devlink::CCommandTransport transport;
    transport.SetLink(&link);
    // Setting power_on_info is the one ordinary change, and it yields the batch "QXT0007010;" that
    // ends every case.
    store.Set(*FindParam("device.power_on_info"), 1);
    store.SetText(*FindParam("device.manufacture_date"), "2026-12-12");
    store.SetText(*FindParam("device.serial_number"), "S-21");
    store.SetText(*FindParam("device.esn"), "E-20");
    SaveOptions options;
    options.factoryDataMode = true;
    const SaveResult r = SaveChanges(store, transport, nullptr, JobControl{}, options);
    EXPECT_EQ(link.WrittenTexts(), c.writes);
    // Any refusal makes the whole save return 0, even though the batch after it was accepted.
    EXPECT_EQ(r.returnValue, c.refused.empty() ? 1 : 0);
  }
}

TEST_F(SaveJob, CodeIdReloadSendsOnlyTheRestoreCommand) {
  Device(kAck);
  Change("code39.enable", "1");
  // In code ID reload mode the pending code39 change is not sent; the only write is "FWL1851743;".
  store_.codeIdReloadMode = true;
  SaveResult r = Save();
  EXPECT_EQ(r.returnValue, 1);
  EXPECT_EQ(link_->WrittenTexts(), std::vector<std::string>{"FWL1851743;"});
  Device(kNak);
  // The fake device now refuses that command, so the save reports 0.
  EXPECT_EQ(Save().returnValue, 0);
}

}  // namespace
}  // namespace params
