#pragma once

#include <string>

#include "platform/language.h"

// Texts Burnwell shows to the user, each with its Chinese twin. The transfer-log texts are in
// upgrade_texts.h; they are English only.
namespace flasher {

enum class Msg {
  ProbeDevice,
  Connected,
  NotConnected,
  CheckBulkToSerial,
  SelectAppOrKernel,
  LoadFirmware,
  KitEngineMismatch,
  ImageEngineMismatch,
  ReadyToFlash,
  ConnectWhenProbing,
  ConnectAndProbe,
  Probing,
  NextBlockProbing,
  SendingData,
  SystemConfig,
  Stop,
  Flash,
  CreateThreadFailed,
  PathTooLong,
  KitCrcMismatch,
  KitUnpackFailed,
  ResultOk,
  ResultNextPart,
  ResultAborted,
  ResultFileError,
  ResultOpenCom,
  ResultOpenUsb,
  ResultTooManyErrors,
  ResultUnexpectedByte,
  ResultTimeout,
  ResultBadParameter,
  ResultBadAnswer,
  ResultOther,
  // A device left in its boot loader, continuing its upgrade and checking the result.
  BootLoaderWaiting,
  ContinueUpgrade,
  ChooseProductForBootLoader,
  Verifying,
  Verified,
  NotVerifiedSilent,
  NotVerifiedEngine,
  PortHeld,
};

// The English or Chinese text. Texts that name the transfer log carry the Windows path
// "c:\UpgradeLog.log"; MessageWithLog puts the path actually used in its place.
const char* MessageText(Msg id, bool chinese);
std::string MessageWithLog(Msg id, bool chinese, const std::string& logPath);

// Whether the user's language is Simplified Chinese, as the window decides it.
using platform::UserLanguageIsChinese;

// The message for an upgrade result (port 0 = data pipe, for -13).
Msg ResultMessage(int result, int port);

}  // namespace flasher
