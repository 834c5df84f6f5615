#pragma once

#include <string>

namespace params {

// The blocks that say how the device frames each scan: its prefixes (with the code-ID table)
// and its terminators.
inline constexpr int kPrefixBlockId = 185;
inline constexpr int kTerminatorBlockId = 186;

// The code types of the device's code-ID table (block 185), by their index in it.
inline constexpr int kCodeTypeCount = 42;
// Where the table starts in block 185 and how many bytes each entry takes (up to two letters and
// a terminating zero).
inline constexpr int kCodeIdFirstSlot = 11;
inline constexpr int kCodeIdEntryBytes = 3;

// The name of a code type ("Code 128"), null for indices that have none. Names are shown as they
// are, untranslated.
const char* CodeTypeName(int codeType);

// A code ID is one or two letters A to Z or a to z.
bool ValidCodeId(const std::string& text);

// The symbology an AIM identifier ("]" followed by the symbology character and a modifier)
// names, null for characters the AIM table does not assign.
const char* AimSymbologyName(char symbology, char modifier);

}  // namespace params
