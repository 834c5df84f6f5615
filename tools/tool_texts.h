#pragma once

// The limits, formats and fixed bytes of the console, the receive monitor and the image viewer.
// The texts shown to people are in tools/messages.h.
namespace tools {

// Console.
inline constexpr int kMaxCommandBytes = 4096;
inline constexpr int kMaxHistory = 10;
inline constexpr int kMaxShownExchanges = 40;
inline constexpr int kExchangeCounterRestart = 0x7FFFFFA0;
inline constexpr const char* kEscapePrefix = "!\\1b";
inline constexpr unsigned char kEscapeByte = 0x1B;
inline constexpr const char* kExchangeHeaderFormat =
    "============ Command-Answer   Count=%d ============\r\n";
inline constexpr const char* kNoAnswerText = "null.";

// Receive monitor.
inline constexpr int kMonitorPeriodMs = 20;
inline constexpr int kMonitorMinInactivityMs = 20;
inline constexpr int kMonitorReadLimit = 10240;
inline constexpr int kMaxDisplayChars = 262144;
inline constexpr const char* kEntryHeaderFormat =
    "============ Decoding-Length=%d   Count=%d ============\r\n";

// Image viewer.
inline constexpr int kProgressPeriodMs = 100;
// How a cancelled upload is waited for before the link closes: the worker ends once the line has
// been quiet for the transport's time-out; the wait allows twice that plus this much.
inline constexpr int kUploadStopPollMs = 50;
inline constexpr int kUploadStopSlackMs = 2000;
inline constexpr unsigned char kUploadCancelByte = 0x27;
inline constexpr const char* kTabNameFormat = "Img%04d";
inline constexpr const char* kUnsavedMark = "*";
inline constexpr const char* kDefaultFileNameFormat = "Image%04d";

}  // namespace tools
