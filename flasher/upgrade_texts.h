/*
 * Holds the constants that the upgrade code and its log share: result codes, object states, single
 * wire bytes and request strings, and printf-style log texts. Texts with conversions must get
 * matching arguments in order, because TransferLog::Write formats them with vsnprintf. Many texts
 * begin with "OK!\r\n" to close the previous step's line before naming the next step. Texts that
 * begin with "\r" rewrite the current progress line.
 */
#pragma once

#include <cstdint>

// Result codes, the single bytes with a fixed meaning on the wire, and the transfer-log texts of
// the upgrade protocols. The texts are written to the log exactly so.
namespace flasher {

// Zero and positive values report progress (done, or the next part is awaited); negative values
// are failures.
enum UpgradeResult : int {
  kUpgradeOk = 0,
  kUpgradeNextPart = 1,  // packet upgrade: this part done, the device waits for the next one
  kUpgradeAborted = -1,
  kUpgradeFileError = -10,
  kUpgradeOpenFailed = -13,
  kUpgradeTooManyErrors = -200,
  kUpgradeUnexpectedByte = -201,
  kUpgradeTimeout = -202,
  kUpgradeBadParameter = -204,
  kUpgradeBadAnswer = -300,
};

// Upgrade object state, read by the window's timer.
enum UpgradeState : int {
  kStateConnecting = 0,
  kStateSending = 1,
  kStateDeviceBusy = 2,
  kStateFinished = 3,
};

namespace wire {
constexpr uint8_t kProbe = '?';
constexpr uint8_t kAppAnswer = '!';  // also: frame rejected, send again
constexpr uint8_t kBootReady = '<';
constexpr uint8_t kAccepted = '*';   // also: still working
constexpr uint8_t kHandshake = '%';  // also: erase finished; packet: configuration failed
constexpr uint8_t kBusy = '$';
constexpr uint8_t kProgrammed = '@';
constexpr uint8_t kConfigured = '^';
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kRefused = 0x04;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kCommandType = 0x05;
constexpr uint8_t kBulkType = 0x02;
constexpr uint8_t kFrameStart = 0x7E;
// kStx, kBulkType and kAnswerFrameStart share the byte value 0x02, so which one is meant depends
// on where the byte is read.
constexpr uint8_t kAnswerFrameStart = 0x02;
constexpr const char* kUpdateRequest = "~upDate~";
constexpr const char* kBulkRequest = "~UpgradeV1.0~";
constexpr const char* kInfoQuery = "G";
}  // namespace wire

// The arguments are month, day, four-digit year, hour and minute, in the order WriteStamp passes
// them.
constexpr const char* kLogStart = "===== Start: %02d/%02d/%4d - %02d : %02d  \n";
// The leading newline puts the end stamp on its own line even after an unterminated progress line.
constexpr const char* kLogEnd = "\n===== End: %02d/%02d/%4d - %02d : %02d  \n";

// Closing messages by result.
constexpr const char* kLogResultOk = "\r\n=== DOWNLOAD FINISHED(SUCCESSFUL)! ===\r\n";
constexpr const char* kLogResultNextPart1 = "==== Upgrade Current Block SUCCESS! ====\r\n";
constexpr const char* kLogResultNextPart2 = "\r\n>>>>>Will Download Next Block! Waiting ......\r\n";
constexpr const char* kLogResultBadAnswer = " Unknown error!\r\n----- UPGRADE BREAK -----!\r\n";
constexpr const char* kLogResultBadParameter = "\r\nparam error!\r\n----- UPGRADE BREAK -----!\r\n";
constexpr const char* kLogResultTimeout = "\r\nOver time!\r\n----- UPGRADE BREAK -----!\r\n";
// Takes the received byte as an int and prints it as two hex digits.
constexpr const char* kLogResultUnexpected =
    "\r\nReceive unknown character:[0x%02X]!\r\n----- UPGRADE BREAK -----!\r\n";
// Takes the error count as an int.
constexpr const char* kLogResultTooManyErrors =
    "\r\nOver Errors[%d]!\r\n----- UPGRADE BREAK -----!\r\n";
// Takes the COM port number.
constexpr const char* kLogResultOpenCom = "\r\n=== Open COM%d Fail!===\r\n";
constexpr const char* kLogResultOpenUsb = "\r\n=== Open USB Fail!===\r\n";
// Takes the firmware path as a C string.
constexpr const char* kLogResultFileError =
    "\r\nOpen File(%s) fail!\r\n----- UPGRADE BREAK -----!\r\n";
constexpr const char* kLogResultAborted = "\r\nUser Break!\r\n";

// Probe.
constexpr const char* kLogProbing = "Probing .";
constexpr const char* kLogDot = ".";
constexpr const char* kLogProbingAgain = "\r\t\t\rProbing .";
constexpr const char* kLogProbeBoot = "[<].OK!\r\n";
// Prints any byte other than the boot-ready byte as two hex digits in brackets.
constexpr const char* kLogProbeOther = "[%02X]";
constexpr const char* kLogOk = "OK!\r\n";
constexpr const char* kLogSelectUsb = "Fail:Select USB Protocol!";
// Returns to the line start, covers the text with spaces, then returns again, so the next text
// replaces the line when it is shown on a terminal.
constexpr const char* kLogClearLine = "\r               \r";
constexpr const char* kLogWaitingBoot = "Waiting < ......";
constexpr const char* kLogFail = "Fail!\r\n";
constexpr const char* kLogExchangeMiss = " %02x ";

// Loader upgrade.
constexpr const char* kLogInitialParam = "Initial Param ....";
constexpr const char* kLogOpenAt9600 = "SUCCESSED!\r\nOpen COM%d With 9600 ....";
// "%%" prints one percent sign; the leading "\r" makes each new percentage overwrite the last.
constexpr const char* kLogSendProxy = "\rSend Proxy ...%d%%";
constexpr const char* kLogSendProxyDone = "\rSend Proxy ...100%%";
constexpr const char* kLogModifyBaud = "\r\nModify COM%d Baudrate 9600 to %d ....";
constexpr const char* kLogHandShake = "OK!\r\nHandShake....";
constexpr const char* kLogBigFrame = "Big Frame.....";
constexpr const char* kLogSettingAddress = "Setting Address = %d ....";
// The loader writes the frame count as four hex digits; the packet text below writes the same
// value in decimal.
constexpr const char* kLogSettingFrames = "OK!\r\nSetting Frames = 0x%04X ....";
constexpr const char* kLogFrameSizeHex = "OK!\r\nFrame Size = 0x%04X ....";
constexpr const char* kLogUpgradeData = "OK!\r\nUpgrade Data....\r\n";
constexpr const char* kLogSendProgress = "\rSend : %d%% errors: %d";
constexpr const char* kLogSendDone = "\rSend : 100%% errors: %d";
constexpr const char* kLogErasing = "\r\nErasing flash ..";
constexpr const char* kLogProgramming = "OK!\r\nProgramming .";

// Packet upgrade.
constexpr const char* kLogInitialization = "Initialization Param.....";
constexpr const char* kLogChangeBaud = "Change COM%d BaudRate to %d....";
constexpr const char* kLogHandShaking = "OK!\r\nHandShaking .....";
constexpr const char* kLogMatchSysInfo = "Match SysInfo:\r\n";
constexpr const char* kLogQuery = "%s: ";
constexpr const char* kLogQueryAnswer = "%s\r\n";
constexpr const char* kLogUnknownBoot = "Unknown Boot Version!\r\n";
constexpr const char* kLogUnknownFileType = "Unknown filetype!\r\n";
constexpr const char* kLogOpenFirmware = "Open Firmware file....";
constexpr const char* kLogSettingDataLens = "OK!\r\nSetting DataLens = %d ....";
constexpr const char* kLogSettingFramesDec = "OK!\r\nSetting Frames = %d ....";
constexpr const char* kLogSettingFrameSize = "OK!\r\nSetting Frame size = %d ....";
constexpr const char* kLogSettingAddressHex = "OK!\r\nSetting Address = 0x%x ....";
constexpr const char* kLogSettingFileType = "OK!\r\nSetting filetype = %s ....";
constexpr const char* kLogSettingFileName = "OK!\r\nSetting Filename = %s ....";
constexpr const char* kLogStartSign = "OK!\r\nUpdating Start Sign .....";
constexpr const char* kLogSendData = "OK!\r\nSend data ..";
// Prints the final 100% line with the error count, then opens the next step on a new line.
constexpr const char* kLogSystemConfig = "\rSend : 100%% errors: %d\r\nSystem Config .....";

// Bulk upgrade.
constexpr const char* kLogOpenUsbCom = "\r\nOpen USB/COM%d... ";
constexpr const char* kLogFailShort = "Fail!";
constexpr const char* kLogOkProbing = "OK!\r\nProbing ... ";
constexpr const char* kLogUpgradeDictate = "Upgrade Dictate... ";
constexpr const char* kLogWaitingBootBulk = "OK!\r\nWaiting for '<'...";
constexpr const char* kLogOkShort = "OK!";
// Takes the total size and frame size as ints; the data type is fixed text, not an argument.
constexpr const char* kLogPrepareData =
    "\r\nPrepare data... \t\t \r\nTotal Size = %dBytes! \t\t \r\nDataType: 0! \t\t \r\nFrame Size "
    "= %d!";
constexpr const char* kLogStageSendFrame = "\r\nSend Frame ....";
constexpr const char* kLogStageAnalysis = "\r\nAnalysis Param data....";
constexpr const char* kLogStageFlash = "\r\nFlash Operate....";
constexpr const char* kLogNewline = "\r\n";
constexpr const char* kLogSendDataBulk = "Send data......\r\n";
// Takes an int percentage and a double for seconds, since %3.1f reads a double.
constexpr const char* kLogBulkProgress = "\rSend: %3d%%, %3.1fseconds!";
constexpr const char* kLogBulkErrorCode = "\r\nError Code:(%02x)\r\n";
// Takes bytes per second as an int, seconds as a double and the error count as an int.
constexpr const char* kLogBulkSpeed = "\r\nSpeed: %d bytes/s,%3.1fseconds!Errors: %d!";
constexpr const char* kLogConfigSystem = "\r\nConfig System .";
constexpr const char* kLogBusyDot = "$.";

}  // namespace flasher
