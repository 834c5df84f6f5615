/*
 * Holds the fixed table of simulated engines and the lookups over it. Each entry has a name, a
 * boot protocol, the information text returned to the device query, and a boot type that only
 * packet engines use (loader engines carry 0). FindEngine returns a pointer into this static
 * table, which stays valid for the program's whole life. VersionsForBootType gives three version
 * strings for a boot type.
 */
#include "sim/boot/engine_profiles.h"

namespace sim::boot {
namespace {

// The information texts are what the engines' firmware reports; each maps back to its engine.
constexpr EngineProfile kEngines[] = {
    {"TK3914", BootProtocol::kLoader, "RC3914 Engine V2.02.015 (C)2010", 0},
    {"TK7250", BootProtocol::kLoader, "RC7250 Engine V2.02.019 (C)2010", 0},
    {"TK4468", BootProtocol::kLoader, "TK4468 Scan Engine V1.10 Build 0612", 0},
    {"TK8031", BootProtocol::kLoader, "TK8031 Scan Engine V1.04 Build 0311", 0},
    {"TK2596", BootProtocol::kLoader, "TK2596 Scan Engine V1.02 Build 0105", 0},
    {"TK6673", BootProtocol::kLoader, "TK6673 Scan Engine V1.01 Build 0820", 0},
    {"TK3705", BootProtocol::kLoader, "TK3705 Imager V3.05 Build 20100301", 0},
    {"TK6029", BootProtocol::kLoader, "TK6029 Imager V1.20 Build 20100415", 0},
    {"TK3705(Tarn)", BootProtocol::kLoader, "RC3705 V3.2 Tarn Imager Build 20100520", 0},
    {"TK5182", BootProtocol::kPacket, "TK5182 Imager Tarn-III V3.2 Build 20100601", 20},
    {"TK9347", BootProtocol::kPacket, "TK9347 Imager uClinux V1.0 Build 20091201", 1},
    {"TK4851", BootProtocol::kPacket, "TK4851 Engine NO OS V2.0 Build 20090901", 2},
    {"JT655", BootProtocol::kPacket, "JT655 Handheld Imager V1.0 Build 20100110", 20},
};

}  // namespace

// Names are compared exactly and case-sensitively; an empty or unknown name gives null.
const EngineProfile* FindEngine(const std::string& name) {
  for (const auto& e : kEngines) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

std::string EngineNames() {
  std::string names;
  // Lists the names comma-separated in table order, as used in the help and error texts.
  for (const auto& e : kEngines) names += std::string(names.empty() ? "" : ", ") + e.name;
  return names;
}

BootVersions VersionsForBootType(int bootType) {
  switch (bootType) {
    case 1:
      return {"ADSP-BF533 uClinux 2.6", "ADSP-BF533 v1.0 boot", "ADSP-BLACKFIN533 rev 0.5"};
    case 2:
      return {"NO OS", "TK4851 BOOT v2.0", "TK4851 v1.0"};
    case 3:
      return {"NO OS", "TK4851 BOOT v3.0", "TK4851 v1.0"};
    case 4:
      return {"NO OS", "TK4851 BOOT v3.1", "TK4851 v1.0"};
    case 20:
      return {"Tarn-III 2.1", "V3.2 boot", "TK5182 HW 1.0"};
    default:
      // Type 0 and any other type without a case get this placeholder set.
      return {"MYSTERY OS", "X0.1", "UNKNOWN HW"};
  }
}

}  // namespace sim::boot
