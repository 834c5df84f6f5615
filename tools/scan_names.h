#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "params/code_types.h"

namespace tools {

// How the device frames each scan it sends, as its configuration says: the prefixes of block 185
// in their order and the terminators of block 186.
struct ScanFraming {
  int order = 0;  // the six prefix orders, 0: CodeID + AIM + SelfDefine
  bool codeIdOn = false;
  bool aimOn = false;
  bool userOn = false;
  std::string userPrefix;
  std::string codeIds[params::kCodeTypeCount];  // by code type, empty when it has none
  std::string terminators;                      // what ends each scan, empty when off
};

// Reads the framing from the words of the prefix block (185) and the terminator block (186);
// either may be null (not read yet), which leaves its part off.
ScanFraming FramingFromBlocks(const uint32_t* prefixBlock, int prefixSlots,
                              const uint32_t* terminatorBlock, int terminatorSlots);

// One scan of a burst and the symbology its code ID or AIM identifier names (empty when it
// carries neither, or something else stands where the configuration puts them: then its bytes
// are only data).
struct NamedScan {
  std::string symbology;
  std::string bytes;  // as they came, prefixes and terminators included
};

// Splits a burst into scans after each terminator (the whole burst is one scan when terminators
// are off) and names each scan's symbology.
std::vector<NamedScan> NameScans(const ScanFraming& framing, const uint8_t* bytes, size_t count);

}  // namespace tools
