// The parameter model against scanner-sim: every writable parameter round-trips through a save
// and a fresh read, refused saves are repeated, the interface batch moves the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "params/catalogue.h"
#include "params/messages.h"
#include "params/product_commands.h"
#include "params/session_jobs.h"
#include "params/value_text.h"
#include "support/sim_fixture.h"

namespace params {
namespace {

using testsupport::SimFixture;

// Each helper opens its own session through the fixture's Connect, so a read that checks a save
// never reuses the save's connection and sees only what the device kept.
class ParamsWithSim : public SimFixture {
 protected:
  // A full read on a fresh connection.
  void ReadFresh(ParameterStore& store, int baud = 9600) {
    // The baud is a parameter because after an interface change the device answers only at its new
    // rate; InterfaceChangeClosesTheLinkAndMovesTheDevice reads back at 115200.
    auto session = Connect(baud);
    // An ASSERT in a void helper returns only from the helper, so the calling test keeps running
    // after a failed connect or read, with the store left as it was.
    ASSERT_NE(session, nullptr) << "no device at " << baud;
    const ReadResult read = RunFullRead(*session, store, log_.get());
    ASSERT_TRUE(read.done);
    // The unanswered query names are joined with spaces only for the failure message; the read
    // counts as good when accepted equals queries, one usable answer per query.
    std::string unanswered;
    for (const std::string& q : read.unanswered) unanswered += q + " ";
    EXPECT_EQ(read.accepted, read.queries) << "no usable answer to " << unanswered;
  }
  // Returns a value-initialised SaveResult when no device answers, after the EXPECT has already
  // marked the test failed.
  SaveResult Save(ParameterStore& store, bool factoryData = false) {
    auto session = Connect();
    EXPECT_NE(session, nullptr);
    if (!session) return {};
    SaveOptions options;
    // Only EveryWritableParameterRoundTrips passes true here; every other test saves with the
    // default options.
    options.factoryDataMode = factoryData;
    return RunSave(*session, store, log_.get(), options);
  }
  // Looks the name up in the catalogue and converts the text with SetValueFromText, failing the
  // test with the converter's own error text when it refuses the value.
  static void Set(ParameterStore& store, const std::string& name, const std::string& value) {
    std::string error;
    const ParamDef* def = FindParam(name);
    ASSERT_NE(def, nullptr) << name;
    ASSERT_TRUE(SetValueFromText(store, *def, value, &error)) << error;
  }
};

// A parameter round-trips when it has a rule, a non-empty query string and is not in the Interface
// step; a parameter with an empty query is also skipped when the tests compare stores.
bool RoundTrips(const ParamDef& def) {
  // Interface settings move the device; they have a test of their own.
  return def.rule != Rule::None && *def.query != '\0' && def.step != Step::Interface;
}

// Values that keep the device's rules satisfied in both passes (a code sent only while another
// setting is on, lengths that stay ordered, the two AIM prefix codes).
const std::map<std::string, std::pair<std::string, std::string>> kPassValues = {
    {"prefix.aim", {"3", "0"}},
    {"readmode.sensitivity", {"4", "4"}},
    {"readmode.sensitivity_value", {"12", "7"}},
    {"terminator.count", {"2", "2"}},
    {"terminator.first", {"13", "10"}},
    {"terminator.second", {"10", "13"}},
    {"codabar.transmit_start_stop", {"1", "1"}},
    {"code11.check_mode", {"1", "2"}},
    {"itf.fixed_lengths", {"0x41", "0x82"}},
    {"readmode.timeout_ms", {"1234", "5678"}},
    {"readmode.same_code_delay_ms", {"1500", "2500"}},
    {"readmode.oscillating_ms", {"300", "600"}},
    {"device.esn", {"ESN-A", "ESN-B"}},
    {"device.serial_number", {"SN-A", "SN-B"}},
    {"device.manufacture_date", {"2024-01-02", "2025-03-04"}},
    {"prefix.user_text", {"PRE1", "P2"}},
    {"suffix.user_text", {"SUF1", "S2"}},
};

// The cases are tried in order: the fixed table, then the length suffixes, then check pairs, then
// a value derived from the kind and the current value. For an Enum with max 3 and current value 3,
// (3 + 1) % 4 gives 0, so the value wraps and always differs from the current one.
std::string NewValue(const ParamDef& def, const ParameterStore& store, int pass) {
  const std::string name(def.name);
  if (auto it = kPassValues.find(name); it != kPassValues.end())
    return pass == 0 ? it->second.first : it->second.second;
  // In pass 1 the store already holds the values saved in pass 0, so derived values such as v + 1
  // move on from those.
  const uint32_t v = store.Get(def);
  // Fixed pairs keep every minimum below its maximum in both passes: 4 and 40, then 5 and 50.
  if (name.ends_with(".min_len")) return pass == 0 ? "4" : "5";
  if (name.ends_with(".max_len")) return pass == 0 ? "40" : "50";
  // A check turned off takes its transmit flag with it; keep the checks on to see both.
  if (def.rule == Rule::CheckPair) return "1";
  switch (def.kind) {
    case Kind::Flag:
      return v ? "0" : "1";
    case Kind::Enum:
      return std::to_string((v + 1) % (def.max + 1));
    case Kind::Text:
      return pass == 0 ? "A1" : "B";
    default:
      return std::to_string(v + 1);
  }
}

TEST_F(ParamsWithSim, EveryWritableParameterRoundTrips) {
  ASSERT_TRUE(StartSim());
  ParameterStore store;
  ReadFresh(store);
  // The second pass writes values that differ from the first, so a save that kept the pass 0
  // values would show up as a mismatch.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    for (const ParamDef& def : Catalogue())
      if (RoundTrips(def)) Set(store, std::string(def.name), NewValue(def, store, pass));
    const SaveResult saved = Save(store, true);
    ASSERT_TRUE(saved.accepted) << saved.setBatch;
    // An accepted save must leave no pending changes in the store; otherwise the next pass would
    // send stale values again.
    EXPECT_FALSE(store.AnyChanged());

    // A separate store filled only from the device, so every value compared is one the device
    // actually reports.
    ParameterStore device;
    ReadFresh(device);
    for (const ParamDef& def : Catalogue()) {
      if (*def.query == '\0') continue;
      // Formatted text is compared so that text and numeric parameters go through one check, and
      // every queried parameter is compared, written or not, so a save that disturbed some other
      // setting also fails.
      EXPECT_EQ(FormatValue(def, device), FormatValue(def, store)) << def.name;
    }
  }
}

TEST_F(ParamsWithSim, RefusedSaveChangesNothingAndIsRepeated) {
  ASSERT_TRUE(StartSim());
  ParameterStore store;
  ReadFresh(store);
  const uint32_t oldMax = store.Get(*FindParam("code128.max_len"));
  // 60 is chosen unless the value is already 60, then 61, so the save always has one change to
  // send; the expected batch below is built from the same choice.
  Set(store, "code128.max_len", std::to_string(oldMax == 60 ? 61 : 60));
  const std::string batch = "QXT0400040=0" + std::to_string(oldMax == 60 ? 61 : 60) + ";";

  // While this fault is set the save must be refused; it is cleared before the second Save.
  ASSERT_EQ(sim_.Command("fault nak"), "ok");
  SaveResult saved = Save(store);
  EXPECT_EQ(saved.messages, std::vector<std::string>{msg::kSaveFailed});
  EXPECT_EQ(saved.returnValue, 0);
  // The refused save must leave the change pending, which is why the second Save sends the same
  // batch again without another Set.
  EXPECT_TRUE(store.AnyChanged());

  ASSERT_EQ(sim_.Command("fault none"), "ok");
  saved = Save(store);
  EXPECT_EQ(saved.messages, std::vector<std::string>{msg::kSaveSuccessfully});
  // Exactly two batches are expected: the refused one and its repeat.
  const auto batches = Recorded("QXT", 2);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].substr(0, batch.size()), batch);  // noted by the simulator as refused
  EXPECT_EQ(batches[1], batch);

  ParameterStore device;
  ReadFresh(device);
  // The device is read back on a new connection to show that the repeated save took effect.
  EXPECT_EQ(device.Get(*FindParam("code128.max_len")), store.Get(*FindParam("code128.max_len")));
}

// A device that falls out of step once (bytes nobody asked for before one answer, an answer
// announcing more than any answer may hold, a query left unanswered) costs exactly the settings of
// those answers; every later answer is still taken for its own query.
TEST_F(ParamsWithSim, ADamagedAnswerCostsOnlyItsOwnSettings) {
  ASSERT_TRUE(StartSim());
  ParameterStore clean;
  ReadFresh(clean);
  // A fresh store must differ from the device here, otherwise losing this value would go
  // unnoticed.
  ASSERT_NE(clean.Get(*FindParam("code128.max_len")), 0u) << "the damage must be visible";

  // Compared with vector equality against read.unanswered, so this list must follow the order in
  // which the queries are sent, not the order in which the faults are set.
  const std::vector<std::string> damaged = {"9", "C130", "A02", "C250"};  // in sending order
  for (const char* fault :
       {"fault stray:A02", "fault overlong:C130", "fault mute:9", "fault mute:C250"}) {
    ASSERT_EQ(sim_.Command(fault), "ok") << fault;
  }
  auto session = Connect();
  ASSERT_NE(session, nullptr);
  ParameterStore store;
  const ReadResult read = RunFullRead(*session, store, log_.get());
  ASSERT_TRUE(read.done);
  EXPECT_EQ(read.unanswered, damaged);
  // With four damaged answers, accepted must be exactly queries minus 4; every other answer still
  // counts.
  EXPECT_EQ(read.accepted, read.queries - static_cast<int>(damaged.size()));

  // A default store stands for what a lost query leaves behind, since the read filled a store that
  // was equally fresh.
  const ParameterStore untouched;
  for (const ParamDef& def : Catalogue()) {
    if (*def.query == '\0') continue;
    // std::find compares the const char* query with each std::string through the string's
    // operator==.
    const bool lost = std::find(damaged.begin(), damaged.end(), def.query) != damaged.end();
    const ParameterStore& expected = lost ? untouched : clean;
    // Text parameters are compared through GetText, all others through Get.
    if (def.kind == Kind::Text) {
      EXPECT_EQ(store.GetText(def), expected.GetText(def)) << def.name;
    } else {
      EXPECT_EQ(store.Get(def), expected.Get(def)) << def.name;
    }
  }
}

TEST_F(ParamsWithSim, LateAcknowledgementIsStillAccepted) {
  ASSERT_TRUE(StartSim());
  ParameterStore store;
  ReadFresh(store);
  // The toggle gives the save a change to send whatever the current value is.
  Set(store, "code93.enable", store.Get(*FindParam("code93.enable")) ? "0" : "1");
  auto session = Connect();
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(sim_.Command("fault delay:4000"), "ok");
  const SaveResult saved = RunSave(*session, store, log_.get(), SaveOptions{});
  EXPECT_EQ(saved.messages, std::vector<std::string>{msg::kSaveSuccessfully});
  EXPECT_FALSE(store.AnyChanged());
}

TEST_F(ParamsWithSim, InterfaceChangeClosesTheLinkAndMovesTheDevice) {
  ASSERT_TRUE(StartSim({"--line", "9600,8,N,1"}));
  ParameterStore store;
  ReadFresh(store);
  // The interface change goes into the same save as an ordinary change, and only the
  // kInterfaceChanged message is expected back.
  Set(store, "interface.baud", "115200");
  Set(store, "code39.enable", store.Get(*FindParam("code39.enable")) ? "0" : "1");
  auto session = Connect();
  ASSERT_NE(session, nullptr);
  const SaveResult saved = RunSave(*session, store, log_.get(), SaveOptions{});
  EXPECT_EQ(saved.messages, (std::vector<std::string>{msg::kInterfaceChanged}));
  EXPECT_TRUE(saved.interfaceChanged);
  // After the interface batch the save leaves the session's link closed.
  EXPECT_FALSE(session->Link().IsOpen());
  EXPECT_EQ(Recorded("QXT0100080;", 1).size(), 1u);

  // Nothing answers at the old rate any more.
  EXPECT_EQ(Connect(9600), nullptr);
  ParameterStore device;
  ReadFresh(device, 115200);
  EXPECT_EQ(device.Get(*FindParam("interface.baud")), 115200u);
  EXPECT_EQ(device.Get(*FindParam("code39.enable")), store.Get(*FindParam("code39.enable")));
}

TEST_F(ParamsWithSim, LineFormatChangesRoundTrip) {
  ASSERT_TRUE(StartSim());  // answers at any line settings
  ParameterStore store;
  ReadFresh(store);
  // Each line format setting is switched between two values, so all three always change.
  Set(store, "interface.data_bits", store.Get(*FindParam("interface.data_bits")) == 7 ? "8" : "7");
  Set(store, "interface.parity", store.Get(*FindParam("interface.parity")) == 2 ? "1" : "2");
  Set(store, "interface.stop_bits", store.Get(*FindParam("interface.stop_bits")) == 2 ? "1" : "2");
  const SaveResult saved = Save(store);
  EXPECT_TRUE(saved.interfaceChanged);
  EXPECT_TRUE(saved.accepted);
  ParameterStore device;
  ReadFresh(device);
  for (const char* name : {"interface.data_bits", "interface.parity", "interface.stop_bits"})
    EXPECT_EQ(device.Get(*FindParam(name)), store.Get(*FindParam(name))) << name;
}

TEST_F(ParamsWithSim, CodeIdReloadRestoresTheDefaultTable) {
  ASSERT_TRUE(StartSim());
  ParameterStore store;
  ReadFresh(store);
  const std::string original = store.GetText(*FindParam("code_id.entry_02"));
  // Q unless it already is Q, then R, so the entry always changes before the reload.
  Set(store, "code_id.entry_02", original == "Q" ? "R" : "Q");
  ASSERT_TRUE(Save(store).accepted);

  auto session = Connect();
  ASSERT_NE(session, nullptr);
  // With codeIdReloadMode on, RunSave returns 1 and sends the reload command recorded below; the
  // mode is turned off again once the read has finished.
  store.codeIdReloadMode = true;
  EXPECT_EQ(RunSave(*session, store, log_.get(), SaveOptions{}).returnValue, 1);
  EXPECT_EQ(Recorded("FWL1851743;", 1).size(), 1u);
  ReadResult read;
  ASSERT_TRUE(StartRead(*session, store, log_.get(), &read));
  // StartRead runs on the session's worker, and read is filled in only once WaitWorker has
  // returned.
  ASSERT_TRUE(session->WaitWorker(10000));
  store.codeIdReloadMode = false;
  EXPECT_TRUE(read.done);
  EXPECT_EQ(read.queries, 42);
  EXPECT_EQ(store.GetText(*FindParam("code_id.entry_02")), original);
  // The reloaded entry must equal the original and must not be marked as changed.
  EXPECT_FALSE(store.ParamChanged(*FindParam("code_id.entry_02")));
}

TEST_F(ParamsWithSim, FactoryDefaultUndoesChanges) {
  ASSERT_TRUE(StartSim());
  ParameterStore factory;
  // The first fresh read is kept as the reference for the values the device has before any save.
  ReadFresh(factory);
  ParameterStore store;
  ReadFresh(store);
  Set(store, "qr.enable", store.Get(*FindParam("qr.enable")) ? "0" : "1");
  Set(store, "readmode.timeout_ms", "4321");
  ASSERT_TRUE(Save(store).accepted);
  {
    auto session = Connect();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(SendProductCommand(session->Transport(), ProductCommand::LoadFactoryDefault));
    EXPECT_EQ(Recorded("qxt0001000;", 1).size(), 1u);
  }
  ParameterStore after;
  ReadFresh(after);
  for (const char* name : {"qr.enable", "readmode.timeout_ms"})
    EXPECT_EQ(after.Get(*FindParam(name)), factory.Get(*FindParam(name))) << name;
}

TEST_F(ParamsWithSim, AbortEndsTheReadWithoutDone) {
  // Every answer is held back 50 ms, so the read is still at its first query when the abort takes
  // effect.
  ASSERT_TRUE(StartSim({"--fault", "delay:50"}));
  auto session = Connect();
  ASSERT_NE(session, nullptr);
  ParameterStore store;
  ReadResult read;
  // The abort is requested before the read starts; the read must still finish, without done, after
  // fewer than two queries.
  session->RequestAbort();
  ASSERT_TRUE(StartFullRead(*session, store, log_.get(), &read));
  ASSERT_TRUE(session->WaitWorker(10000));
  EXPECT_FALSE(read.done);
  EXPECT_FALSE(session->ReadDone());
  EXPECT_LT(read.queries, 2);
}

}  // namespace
}  // namespace params
