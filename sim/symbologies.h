#pragma once

#include <string>

namespace sim {

// A barcode type the simulated engine can decode, as a scan command names it.
struct Symbology {
  const char* name;   // as written in scan commands, e.g. "CODE128"
  int codeType;       // its entry in the code-ID table
  const char* aimId;  // AIM symbology identifier
  int enableBlock;    // where its enable flag lives
  int enableSlot;
};

// Case-insensitive; "-", "_" and "/" in the name are ignored ("Code-128", "code_128"). Null when
// unknown.
const Symbology* FindSymbology(const std::string& name);
// Every name, for help texts.
std::string SymbologyNames();

}  // namespace sim
