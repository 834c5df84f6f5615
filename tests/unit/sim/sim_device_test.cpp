// The simulated device's command language, in-process: set batches code by code, the answers to
// every query, framed sets, stand-alone commands and the state file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "device_fixture.h"
#include "platform/paths.h"
#include "sim/picture.h"
#include "sim/state_file.h"

namespace {

using simtest::DeviceFixture;
using simtest::RequestFrame;

// Each is the whole answer the device gives to a set batch, a framed set or an FWL command, a
// single byte (ASCII ACK 0x06 or NAK 0x15). Tests compare the full Exchange output against them,
// so any extra byte fails the check.
const std::string kAck(1, '\x06');
const std::string kNak(1, '\x15');

// One expected setting, addressed by block and slot as DeviceState::Get takes them, with the raw
// value the slot must hold after the batch.
struct SlotValue {
  int block, slot;
  uint32_t value;
};

// The codes text without its "QXT" prefix, which the loop adds, and every slot that text must
// change.
struct BatchCase {
  const char* codes;
  std::vector<SlotValue> expect;
};

// One row per rule kind of the code language; the values are chosen to differ from the factory
// defaults so that a code that is accepted but not applied shows.
TEST(SimSetBatch, AppliesEveryKindOfCode) {
  // The fixed-length rows expect length 14 to set bit 6 and length 2 to set bit 0 of one slot. A
  // following 0405160=0x0E leaves only the bit of length 2. Text values pack the first character
  // into the low byte, with the length in a separate slot.
  const BatchCase cases[] = {
      {"0400010;", {{179, 0, 0}}},
      {"0408010;0408020;", {{178, 0, 1}}},  // later codes win
      {"0400040=060;", {{179, 5, 60}}},
      {"0400030=001;", {{179, 4, 1}}},
      {"0501030=00007;0501040=02000;", {{182, 19, 7}, {182, 20, 2000}}},
      {"0400160;", {{179, 6, 0}}},  // the inverted Code 128 option
      {"0400150;", {{179, 6, 1}}},
      {"0408070;", {{178, 1, 1}, {178, 2, 1}}},          // check and transmit
      {"0408070;0408050;", {{178, 1, 0}, {178, 2, 0}}},  // no check: nothing to transmit
      {"0419060;", {{177, 9, 1}, {177, 8, 0}}},          // Plessey: check is [9], transmit [8]
      {"0405100;", {{180, 7, 1}, {180, 8, 1}}},          // ITF-14 on, with check digit sent
      {"0405080;", {{180, 7, 0}}},
      {"0401100;", {{176, 10, 1}}},  // EAN-8 expand on
      {"0415100;", {{177, 4, 5}}},   // Code 11 check mode 5
      {"0415070;0415120;", {{177, 4, 2}, {177, 3, 1}}},
      {"0420080;0420100;", {{177, 14, 3}, {177, 13, 1}}},
      {"0405170=0x0E;", {{180, 4, 1u << 6}}},  // fixed length 14
      {"0405170=0x0E;0405170=0x02;0405160=0x0E;", {{180, 4, 1u}}},
      {"0501322;0501331;", {{182, 17, 2}, {182, 18, 1}}},  // digit 7 options
      {"0504110;", {{182, 29, 1}}},
      {"0600020;", {{183, 0, 1}}},
      {"0002010;0007010;", {{190, 0, 1}, {189, 0, 1}}},
      {"0317050;0307010;0308030;0305010;", {{185, 0, 5}, {185, 10, 1}, {185, 1, 3}, {185, 2, 1}}},
      {"0300000=\"ABC\";", {{185, 3, 'A' | 'B' << 8 | 'C' << 16}, {185, 9, 3}}},
      {"0301000=\"\";", {{184, 1, 0}, {184, 7, 0}}},
      {"0306010;0309000;", {{184, 0, 1}, {186, 0, 0}}},
      {"0310000=\"\t\";", {{186, 1, '\t'}, {186, 2, 0}, {186, 3, 1}}},
      {"0302020;0312030;", {{187, 0, 2}, {187, 3, 3}}},
      {"0312040=17;", {{187, 3, 4}, {187, 4, 17}}},
      {"0313000=3600000;0313010=0000250;0313030;", {{187, 5, 3600000}, {187, 6, 250}, {187, 7, 1}}},
      {"0201020;0200030;1216010;1216020=2500;",
       {{187, 2, 2}, {187, 1, 3}, {187, 8, 1}, {187, 9, 2500}}},
      {"0100080;", {{188, 1, 115200}}},
      {"0100040;0101020;0102010;0103020;",
       {{188, 1, 14400}, {188, 3, 2}, {188, 4, 2}, {188, 2, 7}}},
      {"1100060;", {{188, 0, 3}}},
      {"1100080;", {{188, 0, 5}}},
      {"1103052;1103061;1103000=07;", {{188, 6, 40}, {188, 11, 1}, {188, 5, 7}}},
      {"1105010=\"CJ JJOO\";1105021;1105022=\"472913\";",
       {{188, 19, 7}, {188, 27, 1}, {188, 26, 6}}},
  };
  // Each case gets its own fixture, so an earlier batch cannot make a later expectation pass. The
  // ASSERT stops the case if the device failed to start, since its state would then mean nothing.
  for (const auto& c : cases) {
    DeviceFixture d;
    ASSERT_TRUE(d.Started());
    // Exchange sends the batch and then ticks 1000 ms later, so the quiet line completes it. The
    // answer must be exactly one ACK.
    EXPECT_EQ(d.Exchange(std::string("QXT") + c.codes), kAck) << c.codes;
    for (const auto& e : c.expect) {
      EXPECT_EQ(d.State().Get(e.block, e.slot), e.value)
          << c.codes << " -> " << e.block << "[" << e.slot << "]";
    }
  }
}

// The quoted prefix "PRE;X" holds a ';', so the batch parser must not end a code at a semicolon
// inside quotes.
TEST(SimSetBatch, CodeIdsAndTextsLandWhereTheQueriesFindThem) {
  DeviceFixture d;
  EXPECT_EQ(d.Exchange("QXT0004070=\"AB\";0005030=\"Q\";0300000=\"PRE;X\";"), kAck);
  EXPECT_EQ(d.State().CodeId(7), "AB");
  EXPECT_EQ(d.State().CodeId(35), "Q");
  // The "8" answer is '8', a flag byte, the two-digit code type and the ID text. The flag is 0 at
  // first and becomes 1 once 0307010 is applied.
  EXPECT_EQ(d.Query("807"), std::string("8") + '\0' + "07AB");
  EXPECT_EQ(d.Query("835"), std::string("8") + '\0' + "35Q");
  ASSERT_EQ(d.Exchange("QXT0307010;"), kAck);
  EXPECT_EQ(d.Query("807"), std::string("8") + '\x01' + "07AB");
  const std::string seven = d.Query("7");
  // Only the first eight bytes are checked: '7', a flag byte, the length 5 of "PRE;X" and that
  // text.
  EXPECT_EQ(seven.substr(0, 8), std::string("7\x00\x05PRE;X", 8));
}

// A batch with one code the device does not take is refused whole.
TEST(SimSetBatch, RefusesTheWholeBatchForOneBadCode) {
  // Each entry is a full batch including its prefix. Several hold one valid code before the bad
  // one, to show that the valid part is not applied either.
  const char* bad[] = {
      "QXT0400020;0499990;",                   // unknown code
      "QXT0400020;0400040=60;",                // two digits where three belong
      "QXT0400040=1000;",                      // out of range
      "QXT0501030=001;",                       // 2D lengths have five digits
      "QXT0300000=ABC;",                       // text without quotes
      "QXT0300000=\"12345678901234567890\";",  // prefix longer than 19
      "QXT0405170=0x0F;",                      // odd fixed length
      "QXT0405170=14;",                        // not a hex byte
      "QXT0312040=21;",                        // program sensitivity 1..20
      "QXT1100030;",                           // no interface type has digit 3
      "QXT0400020",                            // not closed by ';'
      "QXT040002;",                            // six digits
      "QXT0004070=\"ABC\";",                   // code IDs have 1 or 2 characters
      "QXT",                                   // nothing in it
  };
  // The state is copied before the exchange and compared whole afterwards, so a batch applied even
  // in part would fail, not only the slot a code names.
  for (const char* batch : bad) {
    DeviceFixture d;
    const sim::DeviceState before = d.State();
    EXPECT_EQ(d.Exchange(batch), kNak) << batch;
    EXPECT_TRUE(d.State() == before) << batch;
  }
}

// A batch that changes the interface is still answered with ACK and applied, and the sink is then
// told to hang up. A batch that leaves the interface alone keeps the line up.
TEST(SimSetBatch, InterfaceBatchIsAcknowledgedThenTheDeviceHangsUp) {
  DeviceFixture d;
  EXPECT_EQ(d.Exchange("QXT0100080;"), kAck);
  EXPECT_TRUE(d.Sink().hungUp);
  EXPECT_EQ(d.State().Get(188, 1), 115200u);

  DeviceFixture plain;
  EXPECT_EQ(plain.Exchange("QXT0400040=060;"), kAck);
  EXPECT_FALSE(plain.Sink().hungUp);
}

// One read holds two batches and a probe. Each "QXT" starts a new batch after the previous ';', so
// the answer is two ACKs and the probe's '!', and both codes are applied.
TEST(SimSetBatch, BackToBackBatchesAndProbesAreSeparated) {
  DeviceFixture d;
  EXPECT_EQ(d.Exchange("QXT0400010;QXT0408010;?"), kAck + kAck + "!");
  EXPECT_EQ(d.State().Get(179, 0), 0u);
  EXPECT_EQ(d.State().Get(178, 0), 0u);
}

TEST(SimInput, MessagesSplitAcrossReadsAndNoiseAreHandled) {
  DeviceFixture d;
  // A frame byte by byte and a batch in two pieces, as a slow line delivers them.
  const std::string frame = RequestFrame(0, "3B");
  auto& device = d.Device();
  sim::LineState line{9600, 1, true};
  // The bytes go straight to OnBytes with no tick, one at a time. The frame is answered on its
  // checksum byte alone, with no quiet period needed.
  for (char c : frame) device.OnBytes(reinterpret_cast<const uint8_t*>(&c), 1, line, d.Sink());
  // The seven bytes are the 02 00 header, length 00 02, 'B', one digit and the checksum.
  EXPECT_EQ(d.Sink().Take().size(), 7u);  // 02 00 00 02 'B' digit CHK
  // Half a batch arrives without a tick. The rest, sent through Exchange, must join it into one
  // code.
  device.OnBytes(reinterpret_cast<const uint8_t*>("QXT04000"), 8, line, d.Sink());
  EXPECT_EQ(d.Exchange("10;"), kAck);
  EXPECT_EQ(d.State().Get(179, 0), 0u);

  // A frame start with an impossible length is noise; what follows is still understood.
  EXPECT_EQ(d.Exchange(std::string("\x7E\x00\xFF\xFF?", 5)), "!");
}

// Whatever arrives, the device neither crashes nor loses its footing for long.
TEST(SimInput, RandomBytesNeverBreakTheDevice) {
  DeviceFixture d;
  // A fixed seed makes the noise identical on every run, so a failure can be reproduced.
  uint32_t seed = 12345;
  for (int round = 0; round < 200; ++round) {
    std::string noise;
    for (int i = 0; i < 64; ++i) {
      // A linear congruential step. The char cast keeps bits 16..23 of the new seed, which vary
      // more than its low bits.
      seed = seed * 1103515245u + 12345u;
      noise.push_back(static_cast<char>(seed >> 16));
    }
    // The answers to noise are ignored. The test only requires that the device survives and
    // recovers.
    d.Exchange(noise);
  }
  // Zero bytes fill the buffer past any frame header the noise may have left open, so the
  // following probe starts clean.
  d.Exchange(std::string(600, '\0'));  // lets a half frame time out
  EXPECT_EQ(d.Exchange("?"), "!");
}

// The device holds the fixture's faults by address from construction, so setting nak after start
// takes effect at once.
TEST(SimSetBatch, NakFaultRefusesWithoutApplying) {
  DeviceFixture d;
  d.faults.nak = true;
  EXPECT_EQ(d.Exchange("QXT0400010;"), kNak);
  // The slot keeps its value from before the batch, showing that the refusal happens before any
  // code is applied.
  EXPECT_EQ(d.State().Get(179, 0), 1u);
  EXPECT_EQ(d.Exchange("FWL1851743;"), kNak);
  EXPECT_EQ(d.Exchange(RequestFrame(0, "ESN=1")), kNak);
}

struct QueryCase {
  const char* setup;  // a set batch applied first, or ""
  const char* query;
  std::string payload;
};

// Every answer layout, in the byte positions the decoders read.
TEST(SimQueries, AnswerInTheLayoutTheDecodersRead) {
  using std::string;
  // Each setup batch must be acknowledged before the query. The payload is compared byte for byte,
  // so string lengths are given explicitly where the answer holds zero bytes.
  const QueryCase cases[] = {
      // 9600 = index 3; 8 data bits: byte 3 bit 0 = 1, byte 4 bit 7 = 1
      {"", "0", string("0\0\0\x01\x83", 5)},
      {"QXT0100080;0101010;0102010;0103020;", "0", string("0\0\0\x01\x58", 5)},  // 115200 O 7 2
      {"QXT0400010;", "2", string("2\xF8\xA3\x02\x80", 5)},
      {"", "3", string("3\x0F\x00\x00\x00", 5)},
      {"QXT0201010;0200020;", "5", string("5\0\0\0\x09", 5)},
      {"", "6", string("6\x01\0\0\0", 5)},
      {"QXT0305010;0300000=\"P\";0306010;0301000=\"SX\";", "7", string("7\x01\x01P\x01\x02SX", 8)},
      {"QXT0308020;", "9", "92"},
      {"", "@", string("@\x01\x02\r\n", 5)},
      {"QXT0317030;", "B", "B3"},
      {"QXT0400030=001;0400040=048;", "A02", "A0200300001"},
      {"QXT0501030=00002;0501040=70000;", "A32", "A32FFFF0002"},  // clamped to four digits
      {"", "A00", "A0000000000"},
      {"QXT0400090;", "C020", string("C02\0\0\0\x04", 7)},
      {"QXT0401040;0401060;0401100;", "C040", string("C04\0\0\x01\x03", 7)},
      {"QXT0405060;0405170=0x06;0405150;", "C080", string("C08\0\0\x01\x05\0\x04\0\0\0", 12)},
      {"QXT0415090;0415120;", "C280", string("C28\0\0\0\x0C", 7)},
      {"QXT0501080;0501321;0501331;", "C320", "C32111"},
      {"QXT0502080;", "C330", "C331"},
      {"QXT0504080;0504321;0504331;0504060;0504110;0504130;", "C350", "C35111101"},
      {"QXT0302030;", "D000", "D003"},
      {"QXT0312040=07;", "D020", "D02407"},
      {"QXT0313000=0004000;", "D030", "D03000004000"},
      {"QXT0313010=3600000;0313030;", "D031", "D03113600000"},
      {"QXT0007010;", "H000", "H001"},
      {"", "H030", "H0315VS3296A26030001"},
      {"", "H020", "H0200"},
      {"QXT0600020;", "I", string("I\x01\0\0\0", 5)},
      {"", "L00", "L0006400480"},
      {"QXT1216010;1216020=0250;", "M", "M10250"},
      {"", "F", "F"},
  };
  // *c.setup is true only for a non-empty setup string, so cases without one query the factory
  // state.
  for (const auto& c : cases) {
    DeviceFixture d;
    if (*c.setup) {
      ASSERT_EQ(d.Exchange(c.setup), kAck) << c.setup;
    }
    // Query wraps "3" plus the query in a type-0 frame, checks the 02 00 header, length and
    // checksum, and returns the payload or a marker string.
    EXPECT_EQ(d.Query(c.query), c.payload) << c.query << " after " << c.setup;
  }
}

// "<no frame>" covers both no answer at all and any reply shorter than five bytes or without the
// 02 00 header. The empty query sends a frame holding just "3".
TEST(SimQueries, UnknownQueriesGetNoAnswer) {
  for (const char* q : {"Z", "842", "C990", "C010", "A42", "H070", "D040", ""}) {
    DeviceFixture d;
    EXPECT_EQ(d.Query(q), "<no frame>") << q;
  }
}

// The ESN needs no unlock, while S/N and DATE each need the unlock frame first. One unlock allows
// one set, and an unlock followed by a set in one read gets an ACK for each frame.
TEST(SimFramedSets, EsnFreelyManufacturingDataOnlyAfterEachUnlock) {
  DeviceFixture d;
  EXPECT_EQ(d.Exchange(RequestFrame(0, "ESN=E-0042")), kAck);
  EXPECT_EQ(d.Query("H020"), "H0206E-0042");
  EXPECT_EQ(d.Exchange(RequestFrame(0, "S/N=SN1")), kNak);
  EXPECT_EQ(d.Exchange(RequestFrame(0, "~ZqMfgU~")), kAck);
  EXPECT_EQ(d.Exchange(RequestFrame(0, "S/N=SN1")), kAck);
  EXPECT_EQ(d.Exchange(RequestFrame(0, "DATE=2026-12-12")), kNak);  // the unlock was used up
  EXPECT_EQ(d.Exchange(RequestFrame(0, "~ZqMfgU~") + RequestFrame(0, "DATE=2026-12-12")),
            kAck + kAck);
  // These answers carry the query's first three characters, a two-digit length and the text. For
  // example, "H0206E-0042" holds the six-character "E-0042".
  EXPECT_EQ(d.Query("H030"), "H0303SN1");
  EXPECT_EQ(d.Query("H040"), "H04102026-12-12");
  // An ESN of 21 characters is refused.
  EXPECT_EQ(d.Exchange(RequestFrame(0, "ESN=" + std::string(21, 'x'))), kNak);
}

// Lowercase "qxt" commands are carried out without any answer, so Exchange returns an empty
// string.
TEST(SimStandalone, DefaultsAndProgrammingCodeWithoutAnAnswer) {
  DeviceFixture d;
  EXPECT_EQ(d.Exchange("QXT0400040=060;"), kAck);
  EXPECT_EQ(d.Exchange("qxt0001150;"), "");  // save as user default
  EXPECT_EQ(d.Exchange("QXT0400040=070;0004000=\"Z\";"), kAck);
  EXPECT_EQ(d.Exchange("qxt0001160;"), "");  // load user default
  // The user default saved earlier brings back 60 and undoes both the 70 and the code-ID change
  // made after it.
  EXPECT_EQ(d.State().Get(179, 5), 60u);
  EXPECT_EQ(d.Exchange("qxt0001000;"), "");  // factory default
  EXPECT_EQ(d.State().Get(179, 5), 48u);
  EXPECT_EQ(d.Query("H030"), "H0315VS3296A26030001");  // manufacturing data survives

  EXPECT_EQ(d.Exchange("qxt0006000;"), "");
  EXPECT_FALSE(d.Device().ProgrammingCodeOpen());
  EXPECT_EQ(d.Exchange("qxt0006010;"), "");
  EXPECT_TRUE(d.Device().ProgrammingCodeOpen());
}

// A complete stand-alone command fed without a tick is still pending. OnReconnect must carry it
// out, yet drop a batch that stops in the middle of a code.
TEST(SimStandalone, ACommandCompletedJustBeforeTheHostLeavesIsCarriedOut) {
  DeviceFixture d;
  ASSERT_EQ(d.Exchange("QXT0400040=070;"), kAck);
  sim::LineState line{9600, 1, true};
  const std::string factory = "qxt0001000;";
  d.Device().OnBytes(reinterpret_cast<const uint8_t*>(factory.data()), factory.size(), line,
                     d.Sink());
  const std::string unfinished = "QXT0400040=0";
  d.Device().OnReconnect();
  EXPECT_EQ(d.State().Get(179, 5), 48u);  // the factory default was loaded
  d.Device().OnBytes(reinterpret_cast<const uint8_t*>(unfinished.data()), unfinished.size(), line,
                     d.Sink());
  d.Device().OnReconnect();
  EXPECT_EQ(d.State().Get(179, 5), 48u);  // a half code is dropped
  // The dropped half batch must not swallow later bytes, so the probe still gets its '!'.
  EXPECT_EQ(d.Exchange("?"), "!");
}

// FWL restores the code-ID table only. The code-ID switch set by 0307010 stays on.
TEST(SimStandalone, RestoreCodeIdsIsAcknowledged) {
  DeviceFixture d;
  const std::string original = d.State().CodeId(7);
  ASSERT_EQ(d.Exchange("QXT0004070=\"AB\";0307010;"), kAck);
  EXPECT_EQ(d.Exchange("FWL1851743;"), kAck);
  EXPECT_EQ(d.State().CodeId(7), original);
  EXPECT_EQ(d.State().Get(185, 10), 1u);  // only the table is restored
}

class SimStateFile : public ::testing::Test {
 protected:
  // gtest runs TearDown even after a failed assertion, so the state file is removed either way.
  void TearDown() override { ::unlink(path_.c_str()); }
  // The process ID in the name keeps parallel test runs from sharing one file.
  std::string path_ = platform::PrivateTempDir() + "/state-" + std::to_string(::getpid());
};

// The inner scope ends the first device before the second reads the file. The second must see the
// last value, 62, and the saved user default, 61, as separate things.
TEST_F(SimStateFile, KeepsChangesAndTheUserDefaultAcrossRuns) {
  sim::DeviceConfig config;
  config.statePath = path_;
  {
    DeviceFixture first(config);
    ASSERT_TRUE(first.Started()) << first.StartError();
    EXPECT_EQ(first.Exchange("QXT0400040=061;"), kAck);
    EXPECT_EQ(first.Exchange("qxt0001150;"), "");
    EXPECT_EQ(first.Exchange("QXT0400040=062;"), kAck);
  }
  DeviceFixture second(config);
  ASSERT_TRUE(second.Started()) << second.StartError();
  EXPECT_EQ(second.State().Get(179, 5), 62u);
  EXPECT_EQ(second.Exchange("qxt0001160;"), "");
  EXPECT_EQ(second.State().Get(179, 5), 61u);
}

TEST_F(SimStateFile, RefusesACorruptFileAndLeavesItAlone) {
  const char* corrupt[] = {"176: 1 2 3\n", "176: x\n", "nonsense\n"};
  for (const char* text : corrupt) {
    { std::ofstream(path_) << text; }
    sim::DeviceConfig config;
    config.statePath = path_;
    DeviceFixture d(config);
    EXPECT_FALSE(d.Started()) << text;
    // The start error must name the file's path, and the file's bytes must be unchanged
    // afterwards.
    EXPECT_NE(d.StartError().find(path_), std::string::npos) << d.StartError();
    std::ifstream in(path_);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, text);
  }
}

}  // namespace

namespace {

struct ScanCase {
  const char* setup;
  const char* symbology;
  std::string expected;
};

TEST(SimScans, FormattedByThePrefixOrderSuffixAndTerminators) {
  // This sets every part that can come before the data, so each order case can show where each
  // part lands.
  const char* allPrefixes = "QXT0307010;0308010;0305010;0300000=\"P\";";
  const ScanCase cases[] = {
      {"", "CODE128", "DATA\r\n"},  // factory: CR LF terminators only
      {"QXT0309000;", "code-128", "DATA"},
      {"QXT0310000=\"\t\";", "EAN13", "DATA\t"},
      {"QXT0306010;0301000=\"SFX\";", "QR", "DATASFX\r\n"},
      {"QXT0307010;", "CODE128", "jDATA\r\n"},
      {"QXT0307010;0004020=\"XY\";", "CODE128", "XYDATA\r\n"},  // code ID of code type 2
      {"QXT0307010;", "EAN8", "DDATA\r\n"},
      {"QXT0308010;", "CODE39", "]A0DATA\r\n"},
      {"QXT0317000;", "CODE128", "j]C0PDATA\r\n"},
      {"QXT0317010;", "CODE128", "jP]C0DATA\r\n"},
      {"QXT0317020;", "CODE128", "]C0jPDATA\r\n"},
      {"QXT0317030;", "CODE128", "]C0PjDATA\r\n"},
      {"QXT0317040;", "CODE128", "Pj]C0DATA\r\n"},
      {"QXT0317050;", "CODE128", "P]C0jDATA\r\n"},
  };
  for (const auto& c : cases) {
    DeviceFixture d;
    const std::string setup = c.setup;
    // rfind from position 0 only matches at the start, so this tests for the "QXT0317" prefix.
    const bool orderCase = setup.rfind("QXT0317", 0) == 0;
    if (orderCase) {
      ASSERT_EQ(d.Exchange(allPrefixes), kAck);
    }
    if (!setup.empty()) {
      ASSERT_EQ(d.Exchange(setup), kAck) << setup;
    }
    std::string error;
    // Scan writes the formatted data straight to the sink, with no Exchange, so Take holds exactly
    // the scan output.
    ASSERT_TRUE(d.Device().Scan(c.symbology, {"DATA"}, d.Sink(), &error)) << error;
    EXPECT_EQ(d.Sink().Take(), c.expected) << setup << " " << c.symbology;
  }
}

TEST(SimScans, BurstsAreBackToBackAndDisabledOrUnknownCodesSendNothing) {
  DeviceFixture d;
  std::string error;
  // Each item of a burst gets its own terminators, and the items follow each other with nothing in
  // between.
  ASSERT_TRUE(d.Device().Scan("CODE39", {"A1", "B2"}, d.Sink(), &error));
  EXPECT_EQ(d.Sink().Take(), "A1\r\nB2\r\n");

  // A scan that is refused returns false and writes nothing. The error for a disabled code type
  // contains "disabled".
  EXPECT_FALSE(d.Device().Scan("CODE11", {"X"}, d.Sink(), &error));  // off at the factory
  EXPECT_NE(error.find("disabled"), std::string::npos);
  EXPECT_FALSE(d.Device().Scan("NOSUCH", {"X"}, d.Sink(), &error));
  EXPECT_EQ(d.Sink().Take(), "");
}

TEST(SimPictures, DeterministicGradientWithABarcodeLabel) {
  DeviceFixture d;
  // The frame payload '5', 0, 0 asks for a full picture. The answer is raw pixels, one byte each,
  // row by row, with no frame around them.
  const std::string full = d.Exchange(RequestFrame(0, std::string("5\0\0", 3)));
  ASSERT_EQ(full.size(), 640u * 480u);
  auto pixel = [&](int x, int y) { return static_cast<uint8_t>(full[y * 640 + x]); };
  EXPECT_EQ(pixel(0, 0), 0);
  // Each pixel is the mean of an x ramp and a y ramp. For example, at (639,479): 639*255/640 = 254
  // and 479*255/480 = 254, so the mean is 254.
  EXPECT_EQ(pixel(639, 479), (639 * 255 / 640 + 479 * 255 / 480) / 2);
  // Across the label: ink bars and paper spaces of the scan data's Code 128.
  bool ink = false, paper = false;
  // Row 240 crosses the label between x 80 and 559, where both ink and paper levels must occur.
  for (int x = 80; x < 560; ++x) {
    ink = ink || pixel(x, 240) == sim::kInkLevel;
    paper = paper || pixel(x, 240) == sim::kPaperLevel;
  }
  EXPECT_TRUE(ink && paper);

  // 1:16 is every fourth pixel of every fourth row of the same picture.
  const std::string small = d.Exchange(RequestFrame(0, std::string("5\x02\0", 3)));
  // The second payload byte of 2 selects the 1:16 picture, 160 x 120 pixels.
  ASSERT_EQ(small.size(), 160u * 120u);
  // Small pixel (x,y) is full pixel (4x,4y). For example, (50,60) maps to (200,240), and the last
  // pixel (159,119) maps to (636,476).
  EXPECT_EQ(static_cast<uint8_t>(small[60 * 160 + 50]), pixel(200, 240));
  EXPECT_EQ(static_cast<uint8_t>(small[119 * 160 + 159]), pixel(636, 476));
}

}  // namespace
