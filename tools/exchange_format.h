#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tools {

enum class HexCase { kLower, kUpper };

// Each byte as two hex digits followed by a space ("4f 4b ").
std::string HexPairs(const uint8_t* bytes, size_t count, HexCase hexCase);

// A console answer as text: bytes below 0x20 and 0xFF become spaces, the rest stay as they are.
std::string AnswerAsText(const uint8_t* bytes, size_t count);

// One console exchange: header with the counter, ">>" and the command echo, "<<" and the answer
// (or "null." when none came), CR LF.
std::string FormatExchange(int counter, const std::string& commandEcho, const uint8_t* answer,
                           size_t answerCount, bool showHex);

struct ScanFraming;

// One receive-monitor entry: header with length and counter, the bytes, CR LF. In text display
// each scan of the burst (split and named by the framing, when given) stands on a line of its
// own, behind its symbology's name in brackets, with its control characters by name ("<CR>").
// *scans (when given) receives the number of scans in the burst.
std::string FormatMonitorEntry(int counter, const uint8_t* bytes, size_t count, bool showHex,
                               const ScanFraming* framing = nullptr, int* scans = nullptr);

}  // namespace tools
