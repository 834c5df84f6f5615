#pragma once

#include <string>

#include "sim/device_state.h"

namespace sim {

// What makes one simulated unit: fixed at manufacture, kept across default loads.
struct DeviceIdentity {
  std::string firmwareVersion =
      "Application: V3.12.07 2026-02-11\r\nMLib: V2.4.0\r\nvKit: V1.9.3\r\nEngine: EM3296";
  std::string serialNumber = "VS3296A26030001";
  std::string manufactureDate = "2026-03-02";
  std::string esn = "";
  int imageSizeClass = 0;  // 0: 640 x 480, 1: 752 x 480, 2: 1280 x 1024
};

// The serial settings the unit leaves the factory with.
struct FactoryLine {
  int baud = 9600;
  int dataBits = 8;
  int parity = 0;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int stopBits = 1;
};

DeviceState FactoryDefaults(const FactoryLine& line);
// The default code-ID table ("FWL1851743;" and the factory defaults).
void RestoreDefaultCodeIds(DeviceState* state);
// Writes the identity (serial number, date, ESN, version text, image size) into the state.
void ApplyIdentity(const DeviceIdentity& identity, DeviceState* state);

}  // namespace sim
