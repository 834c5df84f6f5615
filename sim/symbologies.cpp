/*
 * Holds the table of symbologies the simulated engine knows and looks names up in it. A name is
 * normalized before matching, and SymbologyNames lists the table in order.
 */
#include "sim/symbologies.h"

#include <cctype>

namespace sim {
namespace {

// Entries without a last field get Drawing::kCode128 by default. Each 2D entry names its drawing
// explicitly.
constexpr Symbology kSymbologies[] = {
    {"CODE128", 2, "]C0", 179, 0},
    {"UCCEAN128", 3, "]C1", 179, 7},
    {"EAN8", 4, "]E4", 176, 5},
    {"EAN13", 5, "]E0", 176, 0},
    {"UPCE", 6, "]E0", 176, 17},
    {"UPCA", 7, "]E0", 176, 11},
    {"ITF", 8, "]I0", 180, 0},
    {"ITF14", 9, "]I1", 180, 7},
    {"ITF6", 10, "]I1", 180, 9},
    {"CODE39", 13, "]A0", 178, 0},
    {"CODABAR", 15, "]F0", 178, 12},
    {"CODE93", 17, "]G0", 178, 7},
    {"CODEZ", 18, "]X0", 178, 20},
    {"ISBN", 24, "]X0", 176, 24},
    {"INDUSTRIAL25", 25, "]S0", 180, 26},
    {"STANDARD25", 26, "]R0", 180, 11},
    {"PLESSEY", 27, "]P0", 177, 7},
    {"CODE11", 28, "]H0", 177, 2},
    {"MSI", 29, "]M0", 177, 12},
    {"COMPOSITE", 30, "]e0", 181, 0},
    {"RSS", 31, "]e0", 177, 0},
    {"PDF417", 32, "]L0", 182, 15, Drawing::kPdf417},
    {"QR", 33, "]Q1", 182, 9, Drawing::kQrCode},
    {"AZTEC", 34, "]z0", 182, 34, Drawing::kAztec},
    {"DATAMATRIX", 35, "]d1", 182, 23, Drawing::kDataMatrix},
    {"MAXICODE", 36, "]U0", 182, 39, Drawing::kQrCode},
    {"CSCODE", 39, "]X0", 182, 4, Drawing::kQrCode},
    {"USERSCODE", 41, "]X0", 182, 0, Drawing::kQrCode},
};

std::string Normalized(const std::string& name) {
  std::string n;
  for (char c : name) {
    // Strips '-', '_', '/' and spaces and upper-cases the rest, so "code_128" and "Code 128" both
    // become "CODE128". The cast to unsigned char keeps toupper defined for bytes above 127.
    if (c == '-' || c == '_' || c == '/' || c == ' ') continue;
    n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return n;
}

}  // namespace

const Symbology* FindSymbology(const std::string& name) {
  const std::string n = Normalized(name);
  for (const auto& s : kSymbologies) {
    if (n == s.name) return &s;
  }
  return nullptr;
}

// Space-separated, in table order.
std::string SymbologyNames() {
  std::string names;
  for (const auto& s : kSymbologies) {
    if (!names.empty()) names += ' ';
    names += s.name;
  }
  return names;
}

}  // namespace sim
