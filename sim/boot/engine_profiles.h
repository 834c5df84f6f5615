#pragma once

#include <string>

// The engines the simulator can play: how they identify themselves and which boot loader they
// carry.
namespace sim::boot {

enum class BootProtocol { kLoader, kPacket };

struct EngineProfile {
  const char* name;
  BootProtocol protocol;  // answered to "~upDate~"; every engine takes "~UpgradeV1.0~" as well
  const char* infoText;   // the answer to the device-information query
  int bootType;           // packet loaders: which boot loader answers the version queries
};

// nullptr for an engine the simulator does not know.
const EngineProfile* FindEngine(const std::string& name);
std::string EngineNames();

struct BootVersions {
  const char* os;
  const char* boot;
  const char* hard;
};
// The answers to "?OSVer", "?BootVer", "?HardVer" of a boot type (0: an unknown boot loader).
BootVersions VersionsForBootType(int bootType);

}  // namespace sim::boot
