#pragma once

#include <string>

namespace sim {

// How a symbology is drawn into the simulated pictures: linear codes as Code 128, the 2D codes
// as themselves where a writer exists for them, the others as QR Code.
enum class Drawing { kCode128, kQrCode, kDataMatrix, kPdf417, kAztec };

// A barcode type the simulated engine can decode, as a scan command names it.
struct Symbology {
  const char* name;   // as written in scan commands, e.g. "CODE128"
  int codeType;       // its entry in the code-ID table
  const char* aimId;  // AIM symbology identifier
  int enableBlock;    // where its enable flag lives
  int enableSlot;
  Drawing drawing = Drawing::kCode128;
};

// Case-insensitive; "-", "_" and "/" in the name are ignored ("Code-128", "code_128"). Null when
// unknown.
const Symbology* FindSymbology(const std::string& name);
// Every name, for help texts.
std::string SymbologyNames();

}  // namespace sim
