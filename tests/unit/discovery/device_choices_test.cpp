/*
 * Tests how the device dialog's choice lists map to scan requests and serial settings, where index
 * 0 of every list is Auto.
 */
#include "link/discovery/device_choices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using discovery::ChoiceIndices;

const std::vector<discovery::PortChoice> kPorts{{1, "COM1"}, {4, "COM4"}, {12, "COM12"}};

TEST(DeviceChoices, ListsStartWithAutoAndHoldTheOfferedValues) {
  const discovery::ChoiceLists lists = discovery::BuildChoiceLists(kPorts);
  EXPECT_EQ(lists.ports, (std::vector<std::string>{"Auto", "COM1", "COM4", "COM12"}));
  EXPECT_EQ(lists.bauds,
            (std::vector<std::string>{"Auto", "115200", "57600", "38400", "19200", "14400", "9600",
                                      "4800", "2400", "1200", "600", "300"}));
  EXPECT_EQ(lists.dataBits, (std::vector<std::string>{"Auto", "5", "6", "7", "8"}));
  EXPECT_EQ(lists.stopBits, (std::vector<std::string>{"Auto", "1", "2"}));
  EXPECT_EQ(lists.parities, (std::vector<std::string>{"Auto", "None", "Odd", "Even"}));
}

struct RequestCase {
  ChoiceIndices choice;
  int baud, dataBits, stopBits, parity;
};

TEST(DeviceChoices, ChoicesBecomeScanValues) {
  // Indices pick from the lists above. For example, baud 6 is 9600, data bits 4 is 8, and parity
  // index 3 (Even) becomes 2. Auto becomes -1 in a scan request, as does stop bits 0 in the last
  // case.
  const RequestCase cases[] = {
      {{0, 0, 0, 0, 0}, -1, -1, -1, -1},
      {{1, 1, 1, 1, 1}, 115200, 5, 1, 0},
      {{2, 6, 4, 2, 3}, 9600, 8, 2, 2},
      {{3, 11, 3, 0, 2}, 300, 7, -1, 1},
  };
  for (const auto& c : cases) {
    const discovery::ScanRequest request = discovery::ScanRequestFromChoices(c.choice);
    EXPECT_EQ(request.baud, c.baud);
    EXPECT_EQ(request.dataBits, c.dataBits);
    EXPECT_EQ(request.stopBits, c.stopBits);
    EXPECT_EQ(request.parity, c.parity);
  }
}

TEST(DeviceChoices, AutoAnywhereAsksForASearch) {
  EXPECT_FALSE(discovery::ChoiceNeedsSearch({1, 6, 4, 1, 1}));
  EXPECT_TRUE(discovery::ChoiceNeedsSearch({0, 6, 4, 1, 1}));
  EXPECT_TRUE(discovery::ChoiceNeedsSearch({1, 0, 4, 1, 1}));
  // Auto data bits, stop bits or parity would otherwise open 4 data bits, 0 stop bits or
  // parity -1.
  EXPECT_TRUE(discovery::ChoiceNeedsSearch({1, 6, 0, 1, 1}));
  EXPECT_TRUE(discovery::ChoiceNeedsSearch({1, 6, 4, 0, 1}));
  EXPECT_TRUE(discovery::ChoiceNeedsSearch({1, 6, 4, 1, 0}));
}

TEST(DeviceChoices, FixedChoiceGivesTheSettings) {
  devlink::SerialSettings base;
  base.useSerial = 1;
  base.useDataPipe = 0;
  // Port index 3 is the third offered port, COM12, so the port number comes from the PortChoice
  // and not from the index.
  const devlink::SerialSettings s = discovery::SettingsFromChoices({3, 3, 3, 2, 3}, kPorts, base);
  EXPECT_EQ(s.port, 12);
  EXPECT_EQ(s.baud, 38400);
  EXPECT_EQ(s.dataBits, 7);
  EXPECT_EQ(s.stopBits, 2);
  EXPECT_EQ(s.parity, 2);
  // Fields that the choices do not cover are taken from base.
  EXPECT_EQ(s.useSerial, 1);
}

TEST(DeviceChoices, IndicesTheListsCannotShowFallBackToAuto) {
  // With 2 ports the port list holds indices 0 to 2, so index 3 becomes Auto. In the second case,
  // baud 12, data bits 5, stop bits 3 and parity 4 are each one past the end of their list and
  // fall back to 0.
  EXPECT_EQ(discovery::ClampChoices({3, 6, 4, 1, 3}, 2), (ChoiceIndices{0, 6, 4, 1, 3}));
  EXPECT_EQ(discovery::ClampChoices({1, 12, 5, 3, 4}, 2), (ChoiceIndices{1, 0, 0, 0, 0}));
  // A port set to Auto forces the baud to Auto; a fixed port keeps its baud index.
  EXPECT_EQ(discovery::BaudIndexAfterPortChange(0, 6), 0);
  EXPECT_EQ(discovery::BaudIndexAfterPortChange(2, 6), 6);
}

}  // namespace
