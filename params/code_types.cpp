/*
 * Maps the device's code-ID table indices to display names, checks code IDs entered for that
 * table, and names the symbology an AIM identifier announces. The name array is indexed directly
 * by code-type index, and null marks indices that have no name. The AIM lookup first tests two
 * family modifiers, then falls back to a table keyed by symbology character. No function keeps any
 * state.
 */
#include "params/code_types.h"

namespace params {
namespace {

// Each name sits at its code-type index, so inserting or removing an entry shifts every later
// type. The declared size means more than kCodeTypeCount initializers fail to compile.
constexpr const char* kCodeTypeNames[kCodeTypeCount] = {"ZASetup",
                                                        "Setup 128",
                                                        "Code 128",
                                                        "UCC/EAN 128",
                                                        "EAN-8",
                                                        "EAN-13",
                                                        "UPC-E",
                                                        "UPC-A",
                                                        "ITF",
                                                        "ITF-14",
                                                        "ITF-6",
                                                        "CHN Post 25",
                                                        nullptr,
                                                        "Code 39",
                                                        "Full ASCII 39",
                                                        "Codabar",
                                                        "Standard 25",
                                                        "Code 93",
                                                        "CodeZ",
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        "ISBN",
                                                        "Industrial 25",
                                                        "Standard 25",
                                                        "Plessey",
                                                        "Code 11",
                                                        "MSI/Plessey",
                                                        "EAN-UCC Composite",
                                                        "RSS",
                                                        "PDF417",
                                                        "QR Code",
                                                        "Aztec Code",
                                                        "Data Matrix",
                                                        "Maxi Code",
                                                        nullptr,
                                                        nullptr,
                                                        "CS Code",
                                                        nullptr,
                                                        "User's Code"};

// Only plain ASCII letters count, independent of locale, so accented or other bytes are rejected.
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The symbology characters of AIM identifiers, named as the code-ID table names them.
struct AimName {
  char symbology;
  const char* name;
};
// Searched in order and the first matching character wins; 'X' maps to "Other", a name that
// kCodeTypeNames does not use.
constexpr AimName kAimNames[] = {
    {'A', "Code 39"},       {'C', "Code 128"},   {'E', "EAN-13"},  {'F', "Codabar"},
    {'G', "Code 93"},       {'H', "Code 11"},    {'I', "ITF"},     {'L', "PDF417"},
    {'M', "MSI/Plessey"},   {'P', "Plessey"},    {'Q', "QR Code"}, {'R', "Standard 25"},
    {'S', "Industrial 25"}, {'U', "Maxi Code"},  {'X', "Other"},   {'d', "Data Matrix"},
    {'e', "RSS"},           {'z', "Aztec Code"},
};

}  // namespace

const char* CodeTypeName(int codeType) {
  // An out-of-range index and an unnamed index both give null, so callers cannot tell the two
  // apart.
  return codeType >= 0 && codeType < kCodeTypeCount ? kCodeTypeNames[codeType] : nullptr;
}

bool ValidCodeId(const std::string& text) {
  // At most two characters, because a table entry is three bytes: two letters plus the terminating
  // zero.
  if (text.empty() || text.size() > 2) return false;
  for (char c : text)
    if (!IsLetter(c)) return false;
  return true;
}

const char* AimSymbologyName(char symbology, char modifier) {
  // Modifiers that tell members of a family apart.
  if (symbology == 'C' && modifier == '1') return "UCC/EAN 128";
  // These tests must run before the table scan, which would otherwise return "Code 128" and
  // "EAN-13". For example, "]C1" gives "UCC/EAN 128", while "]C0" falls through to "Code 128".
  if (symbology == 'E' && modifier == '4') return "EAN-8";
  for (const AimName& aim : kAimNames)
    if (aim.symbology == symbology) return aim.name;
  // The modifier matters only in the two cases above; any unassigned symbology character gives
  // null.
  return nullptr;
}

}  // namespace params
