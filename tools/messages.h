#pragma once

// Every text the console, the receive monitor and the image viewer show to people. They are the
// English keys of the message catalogue (this file is extracted whole) and stay exactly as the
// device tools have always shown them.
namespace tools {

inline constexpr const char* kMsgSubmitting = "Submitting user's command... ";
inline constexpr const char* kMsgNoFeedback = "No feedback message.";
inline constexpr const char* kMsgCapturedFeedback = "Captured feedback message.";
inline constexpr const char* kMsgCommandTooLong = "The command is too long.";
inline constexpr const char* kMsgNotHexCommand =
    "The command holds characters other than hexadecimal digits and spaces.";
inline constexpr const char* kLogFileFilter = "Text (*.txt)|*.txt|All Files (*.*)|*.*";
inline constexpr const char* kMsgLogWriteFailed = "Writing the log file failed: ";
// The line under the monitor: scans since the page was shown, and those of the last minute.
inline constexpr const char* kScanCountFormat = "Scans: %d   Scans per minute: %d";
inline constexpr const char* kPictureFileFilter =
    "Bitmap File (*.BMP)|*.BMP|RAW Data File(*.RAW)|*.RAW|PNG File (*.PNG)|*.PNG";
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

// Picture checks of the Imager page and of velcon-cli image.
inline constexpr const char* kWordLow = "low";
inline constexpr const char* kWordGood = "good";
inline constexpr const char* kWordHigh = "high";
inline constexpr const char* kMsgNoCodeFound = "No code found";
inline constexpr const char* kMsgDecoding = "Decoding image...";
inline constexpr const char* kMsgDecoderFailed = "The decoder failed on this image.";
inline constexpr const char* kMsgCodesFound = "Codes found: %d";
inline constexpr const char* kMsgDecodeBusy = "A picture is being decoded, wait for it.";
inline constexpr const char* kDecodeTip =
    "Press this button to find and read the barcodes in the image which display now.";
inline constexpr const char* kZoomTip =
    "Fit the image to the screen, or show it at its own size or twice that; drag it to move it.";
inline constexpr const char* kCodeListColumns[3] = {"Format", "Text", "Position"};
// Where a code found lies: its centre and its size in pixels.
inline constexpr const char* kCodePositionFormat = "at %d,%d (%d x %d)";
// A code found: its format, its text and its position.
inline constexpr const char* kCodeLineFormat = "%s \"%s\" %s";
// Sharpness and its word; contrast: darkest and brightest 1 % levels and word; exposure: shares
// at 0 and at 255 and word.
inline constexpr const char* kQualityLineFormat =
    "Sharpness %d (%s)   Contrast %d..%d (%s)   Exposure %.1f%% black, %.1f%% white (%s)";

}  // namespace tools
