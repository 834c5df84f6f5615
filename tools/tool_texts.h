#pragma once

// Every fixed text and limit of the console, the receive monitor and the image viewer, in one
// place. Texts are the English keys of the message catalogue; they stay exactly as the device
// tools have always shown them.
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

inline constexpr const char* kMsgSubmitting = "Submitting user's command... ";
inline constexpr const char* kMsgNoFeedback = "No feedback message.";
inline constexpr const char* kMsgCapturedFeedback = "Captured feedback message.";
inline constexpr const char* kMsgCommandTooLong = "The command is too long.";
inline constexpr const char* kMsgNotHexCommand =
    "The command holds characters other than hexadecimal digits and spaces.";

// Receive monitor.
inline constexpr int kMonitorPeriodMs = 20;
inline constexpr int kMonitorMinInactivityMs = 20;
inline constexpr int kMonitorReadLimit = 10240;
inline constexpr int kMaxDisplayChars = 262144;
inline constexpr const char* kEntryHeaderFormat =
    "============ Decoding-Length=%d   Count=%d ============\r\n";
inline constexpr const char* kLogFileFilter = "Text (*.txt)|*.txt|All Files (*.*)|*.*";
inline constexpr const char* kMsgLogWriteFailed = "Writing the log file failed: ";

// Image viewer.
inline constexpr int kProgressPeriodMs = 100;
inline constexpr unsigned char kUploadCancelByte = 0x27;
inline constexpr const char* kTabNameFormat = "Img%04d";
inline constexpr const char* kUnsavedMark = "*";
inline constexpr const char* kDefaultFileNameFormat = "Image%04d";
inline constexpr const char* kPictureFileFilter =
    "Bitmap File (*.BMP)|*.BMP|RAW Data File(*.RAW)|*.RAW";

inline constexpr const char* kMsgUploading = "Uploading image from device...";
inline constexpr const char* kMsgUploadSucceed = "Uploading image succeed.";
inline constexpr const char* kMsgUploadFail = "Uploading image fail.";
inline constexpr const char* kMsgUploadIncomplete =
    "The image upload ended early: the picture shows what came.";
inline constexpr const char* kMsgCloseSucceed = "Close image succeed.";
inline constexpr const char* kMsgCloseAllSucceed = "Close all the image succeed.";
inline constexpr const char* kMsgSaving = "Saving image to file...";
inline constexpr const char* kMsgSaveCanceled = "Saving canceled.";
inline constexpr const char* kMsgSaveFail = "Saving image fail.";
inline constexpr const char* kMsgSaveSucceed = "Saving image succeed.";

}  // namespace tools
