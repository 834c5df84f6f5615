/*
 * Checks the port list: reading a port number from a registry-style name, sorting the usable names
 * by that number, keeping at most 256 of them, and offering a fixed table of eleven baud rates
 * only while ports exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/port_list.h"

using devlink::CPortList;

TEST(PortList, PortNumberFromRegistryText) {
  const std::pair<const char*, int> cases[] = {
      {"", -1},    {"LPT1", -1},   {"com3", -1},    {"COM", 0},    {"COMx", 0},
      {"COM1", 1}, {"COM12a", 12}, {"COM256", 256}, {"COM007", 7},
  };
  for (const auto& [text, number] : cases)
    EXPECT_EQ(CPortList::ParsePortNumber(text), number) << text;
}

TEST(PortList, SortedAscendingDuplicatesInRegistryOrderUnusableSkipped) {
  CPortList list;
  // COM, LPT1 and COM0 are dropped because their numbers are not above zero; the sort is stable,
  // so COM3x, read first, stays ahead of COM3.
  list.EnumerateNames({"COM12", "COM", "COM3x", "COM1", "LPT1", "COM3", "COM0"});
  ASSERT_EQ(list.PortCount(), 4);
  std::string name;
  EXPECT_EQ(list.GetPort(0, &name), 1);
  EXPECT_EQ(list.GetPort(1, &name), 3);
  EXPECT_EQ(name, "COM3x");  // the first of the two COM3 entries keeps its place
  EXPECT_EQ(list.GetPort(2, &name), 3);
  EXPECT_EQ(name, "COM3");
  EXPECT_EQ(list.GetPort(3, &name), 12);
  EXPECT_EQ(list.GetPort(4, &name), 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(list.GetPort(-1), 0);
}

TEST(PortList, BaudTableOfElevenRatesOnlyWhenPortsExist) {
  CPortList list;
  list.EnumerateNames({"LPT1"});
  EXPECT_EQ(list.BaudCount(), 0);
  EXPECT_EQ(list.GetBaudText(0, 0), 0);

  list.EnumerateNames({"COM2"});
  const int rates[] = {115200, 57600, 38400, 19200, 14400, 9600, 4800, 2400, 1200, 600, 300};
  ASSERT_EQ(list.BaudCount(), 11);
  for (int i = 0; i < 11; ++i) {
    std::string text;
    EXPECT_EQ(list.GetBaudText(0, i, &text), rates[i]);
    EXPECT_EQ(text, std::to_string(rates[i]));
  }
  EXPECT_EQ(list.GetBaudText(0, 11), 0);
  // With one port listed, a first index of 1 is past the end and yields 0.
  EXPECT_EQ(list.GetBaudText(1, 0), 0);
  list.Clear();
  EXPECT_EQ(list.PortCount(), 0);
  EXPECT_EQ(list.BaudCount(), 0);
}

TEST(PortList, KeepsOnlyTheFirst256UsablePorts) {
  std::vector<std::string> names = {"COM", "LPT2"};
  for (int i = 300; i >= 1; --i) names.push_back("COM" + std::to_string(i));
  CPortList list;
  list.EnumerateNames(names);
  // Names are taken in reading order until 256 usable ones are held: COM300 down to COM45 is 300 -
  // 45 + 1 = 256 names, and sorting puts 45 first.
  ASSERT_EQ(list.PortCount(), 256);
  EXPECT_EQ(list.GetPort(0), 45);  // 300 down to 45 are the first 256 read
  EXPECT_EQ(list.GetPort(255), 300);
}
