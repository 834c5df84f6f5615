/*
 * A fixed table pairs each Msg with its English and Chinese text. MessageText looks a Msg up in
 * that table and returns the text for the chosen language. MessageWithLog does the same and then
 * rewrites the Windows log path named in the text to the path really in use. ResultMessage turns
 * an upgrade result code into the Msg to show, so callers go from a code to displayable text in
 * two steps. No state changes after start-up; the table is constant.
 */
#include "flasher/messages.h"

#include <cstdlib>

#include "flasher/upgrade_texts.h"

namespace flasher {
namespace {

// One table row. It is found by comparing id rather than by its position in the array, so rows may
// appear in any order.
struct Twin {
  Msg id;
  const char* english;
  const char* chinese;
};

// clang-format off
constexpr Twin kMessages[] = {
  {Msg::ProbeDevice, "\r\n\r\nProbe device, waiting.....", "\r\n\r\n设备侦测中,请稍候...."},
  {Msg::Connected, "Connect with Device! And check flag's option('@ ')!\r\n",
   "找到设备!请检查相关选项无误('@ ')!\r\n"},
  {Msg::NotConnected,
   "Fail connected with device!Check interface(COM# or USB),first!\r\n\r\nAnd check as below(@ front):\r\n",
   "和设备连接失败!请选择正确的接口(COM#/USB)!\r\n\r\n注意以下事项 ('@ '标志)：\r\n"},
  {Msg::CheckBulkToSerial, "@ Check:\"Bulk to serial\"?(if device plug in USB)\r\n",
   "@ 是否是：虚拟串口?(如果设备接在USB口上)\r\n"},
  {Msg::SelectAppOrKernel, "@ Select:<<Application>>* or <<Kernel>>?\r\n",
   "@ 选择：<<应用程序>>* 还是 <<内核程序>>?\r\n"},
  {Msg::LoadFirmware, "@ >>>: Load firmware file!\r\n", "@ >>>: 载入更新文件!\r\n"},
  {Msg::KitEngineMismatch, "@ Check the file of firmware and hardname matching!\r\n",
   "@ 请确认更新文件和产品的匹配!\r\n"},
  {Msg::ImageEngineMismatch, "@ Check between firmware'file and hardname!\r\n",
   "@ 请确认更新文件和产品的匹配!\r\n"},
  {Msg::ReadyToFlash, "\r\n If all options are sure,Select<<FLASH>>to start upgrade!\r\n",
   "\r\n 所有选项确认无误，选择<<开始更新>>进入下载状态!\r\n"},
  {Msg::ConnectWhenProbing, "\r\n   When show 'Probing...',connected with PC!",
   "\r\n   当显示'设备侦测中...'后,连接更新设备!"},
  {Msg::ConnectAndProbe,
   "(Connected with PC's interface which you select (And power on if you select COM.))\r\nProbing.",
   "(请将设备接入指定的接口中，如果是COM请接上电源)\r\n侦测设备中.."},
  {Msg::Probing, "Probing.", "侦测设备中."},
  {Msg::NextBlockProbing, "\r\nNext Block! Probing.", "\r\n更新另一部分!侦测设备中."},
  {Msg::SendingData, "OK!\r\nSend data ....", "OK!\r\n数据发送中，请稍候 ...."},
  {Msg::SystemConfig, "100%!\r\nSystem Config(warning: Don't cut off power).",
   "100%!\r\n系统配置中，请稍候(警告，请勿断开电源)."},
  {Msg::Stop, "STOP", "停止下载"},
  {Msg::Flash, "FLASH", "开始更新"},
  {Msg::CreateThreadFailed, "Create thread fail!", "创建线程失败!"},
  {Msg::PathTooLong, "File path and name over Length(>256bytes)!\r\n", "文件+路径总长度超过256字节!\r\n"},
  // A kit that fails its CRC or cannot be unpacked is never flashed.
  {Msg::KitCrcMismatch, "The firmware kit is damaged (CRC error) and cannot be flashed!\r\n",
   "更新文件已损坏(CRC错误),不能更新!\r\n"},
  {Msg::KitUnpackFailed, "The parts of the firmware kit cannot be unpacked!\r\n",
   "无法解开更新文件的各部分!\r\n"},
  {Msg::ResultOk, "OK!\r\n\r\n=== DOWNLOAD FINISHED(SUCCESSFUL)! === ", "OK!\r\n\r\n=== 下载完成(成功)! === "},
  {Msg::ResultNextPart, "OK!\r\n>>>>Current Block Upgrade --- OK!<<<\r\n",
   "OK!\r\n>>>>当前块更新 --- OK!<<<\r\n"},
  {Msg::ResultAborted, "\r\n\r\n----- UPGRADE BREAK by User -----", "\r\n\r\n----- 更新被用户中断 -----"},
  {Msg::ResultFileError, "\r\nOpen File fail! Check c:\\UpgradeLog.log!\r\n----- UPGRADE BREAK -----",
   "\r\n打开更新文件失败!查看记录文件(c:\\UpgradeLog.log)!\r\n----- 更新被中断 -----"},
  {Msg::ResultOpenCom, "\r\n=== Open COM Fail!===\r\n", "\r\n=== 打开COM失败 ===\r\n"},
  {Msg::ResultOpenUsb, "\r\n=== Open USB Fail!===\r\n", "\r\n=== USB设备不存在 ===\r\n"},
  {Msg::ResultTooManyErrors, "\r\nOver Errors! Check c:\\UpgradeLog.log!\r\n----- UPGRADE BREAK -----",
   "\r\n错误太多! 查看记录文件(c:\\UpgradeLog.log)!\r\n----- 更新被中断 -----"},
  {Msg::ResultUnexpectedByte,
   "\r\nReceive Unknown char! Check c:\\UpgradeLog.log!\r\n----- UPGRADE BREAK -----",
   "\r\n收到未知字符! 查看记录文件(c:\\UpgradeLog.log)!\r\n----- 更新被中断 -----"},
  {Msg::ResultTimeout, "\r\nOver time!Check(c:\\UpgradeLog.log)!\r\n----- UPGRADE BREAK -----",
   "\r\n通讯超时!查看记录文件(c:\\UpgradeLog.log)!\r\n----- 更新被中断 -----"},
  {Msg::ResultBadParameter, " A-Param Error!Check c:\\UpgradeLog.log!\r\n----- UPGRADE BREAK -----",
   " A参数错误!查看记录文件(c:\\UpgradeLog.log)!\r\n----- 更新被中断 -----"},
  {Msg::ResultBadAnswer, " B-Unknown error!Check c:\\UpgradeLog.log!\r\n----- UPGRADE BREAK -----",
   " B未知错误!查看记录文件(c:\\UpgradeLog.log)!\r\n----- 更新被中断 -----"},
  {Msg::ResultOther, " C-Unknown error!Check c:\\UpgradeLog.log!\r\n----- UPGRADE BREAK -----",
   " C未知错误!查看记录文件(c:\\UpgradeLog.log)!\r\n----- 更新被中断 -----"},
  {Msg::BootLoaderWaiting,
   "The device is waiting in its boot loader: an earlier upgrade did not finish.\r\n",
   "设备正在引导程序中等待:上一次更新没有完成.\r\n"},
  {Msg::ContinueUpgrade, "@ FLASH continues the interrupted upgrade: every part is sent again.\r\n",
   "@ <<开始更新>>将继续被中断的更新:所有部分重新发送.\r\n"},
  {Msg::ChooseProductForBootLoader,
   "@ Choose the product: a boot loader does not say which engine it is.\r\n",
   "@ 请选择产品:引导程序不报告引擎型号.\r\n"},
  {Msg::Verifying, "\r\nVerifying.", "\r\n校验中."},
  {Msg::Verified, "Verified: ", "校验成功: "},
  {Msg::NotVerifiedSilent,
   "\r\nThe upgrade is not verified: the device did not come back with its application.\r\n",
   "\r\n更新未经校验:设备没有回到应用程序.\r\n"},
  {Msg::NotVerifiedEngine,
   "\r\nThe upgrade is not verified: the device answers as another engine.\r\n",
   "\r\n更新未经校验:设备报告的是另一个引擎.\r\n"},
  {Msg::PortHeld, "The port is held by another program: ", "端口被另一个程序占用: "},
};
// clang-format on

constexpr const char* kWindowsLogPath = "c:\\UpgradeLog.log";

}  // namespace

// Linear search; the first row with a matching id wins. An id with no row yields an empty string
// rather than null, so the result can always be used to build a std::string.
const char* MessageText(Msg id, bool chinese) {
  for (const auto& m : kMessages) {
    if (m.id == id) return chinese ? m.chinese : m.english;
  }
  return "";
}

std::string MessageWithLog(Msg id, bool chinese, const std::string& logPath) {
  // The text is copied into a std::string so it can be edited in place.
  std::string text = MessageText(id, chinese);
  const std::string windowsPath = kWindowsLogPath;
  // Each search resumes just past the inserted logPath. A logPath that itself contains the Windows
  // path is therefore not rewritten again, and the loop cannot run forever. Every occurrence in
  // the text is replaced.
  for (size_t pos = text.find(windowsPath); pos != std::string::npos;
       pos = text.find(windowsPath, pos + logPath.size())) {
    text.replace(pos, windowsPath.size(), logPath);
  }
  return text;
}

// Each known result code has its own message. Any other value, including a code with no case here,
// falls to ResultOther.
Msg ResultMessage(int result, int port) {
  switch (result) {
    case kUpgradeOk:
      return Msg::ResultOk;
    case kUpgradeNextPart:
      return Msg::ResultNextPart;
    case kUpgradeAborted:
      return Msg::ResultAborted;
    case kUpgradeFileError:
      return Msg::ResultFileError;
    case kUpgradeOpenFailed:
      // Port 0 selects the USB text and any other port number the COM text.
      return port == 0 ? Msg::ResultOpenUsb : Msg::ResultOpenCom;
    case kUpgradeTooManyErrors:
      return Msg::ResultTooManyErrors;
    case kUpgradeUnexpectedByte:
      return Msg::ResultUnexpectedByte;
    case kUpgradeTimeout:
      return Msg::ResultTimeout;
    case kUpgradeBadParameter:
      return Msg::ResultBadParameter;
    case kUpgradeBadAnswer:
      return Msg::ResultBadAnswer;
    default:
      return Msg::ResultOther;
  }
}

}  // namespace flasher
