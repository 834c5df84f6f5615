/*
 * Holds the English and Chinese captions of the main window's controls in one table, looked up by
 * control id, along with the fixed texts of the open dialog and the About box. The About text is
 * built on the window title, which carries the compiler's build date. PanelText rewrites line ends
 * so that CR LF and a lone CR both become LF before a text control shows them.
 */
#include "flasher/gui/window_texts.h"

#include <cstdio>

#include "flasher/gui/control_ids.h"

namespace flasher::gui {
namespace {

struct Caption {
  int id;
  const char* english;
  const char* chinese;
};

// clang-format off
constexpr Caption kCaptions[] = {
  {kIdPortLabel, "Comm....:", "通讯接口："},
  {kIdProductLabel, "Product:", "产品列表："},
  {kIdBulkToSerial, "Bulk to Serial", "虚拟串口"},
  {kIdDeviceInfoLabel, "Device information:", "设备相关信息："},
  {kIdFirmwareLabel, "Firmware's file:", "更新文件："},
  {kIdBrowse, " >>> ", " >>> "},
  {kIdApplication, "Application", "应用程序"},
  {kIdKernel, "Kernel", "内核程序"},
  {kIdFlash, "FLASH", "开始更新"},
  {kIdExit, "Exit(&X)", "退出更新"},
  {kIdAbout, "About Burnwell(&A)...", "关于 Burnwell(&A)..."},
};
// clang-format on

// The build date in the form the release title has always shown ("Jun  9 2010").
constexpr const char* kBuildDate = __DATE__;

}  // namespace

// Linear scan of the table: the first entry with a matching id wins, and an id absent from the
// table gives nullptr.
const char* ControlCaption(int id, bool chinese) {
  for (const auto& c : kCaptions) {
    if (c.id == id) return chinese ? c.chinese : c.english;
  }
  return nullptr;
}

// snprintf cuts the text at 95 characters plus the terminator, so the buffer cannot overrun.
std::string WindowTitle() {
  char title[96];
  std::snprintf(title, sizeof title, "vKit: Burnwell (ver2.3 Release %s)", kBuildDate);
  return title;
}

const char* const kOpenDialogTitle = "Select firmware(*.bin;*.bin2;*.bin3;*.ue),Please!";
// The Windows filter string ends with "||"; wx takes the pairs without that terminator.
const char* const kOpenDialogFilter =
    "Firmware Files (*.bin;*.bin2;*.bin3;*.ue)|*.bin;*.bin2;*.bin3;*.ue";
const char* const kOpenDialogInformationLabel = "Firmware's information:";
const char* const kOpenDialogProductsLabel = "List for compatible product:";
const char* const kOpenDialogAll = "All";
const char* const kOpenDialogAllFilter = "All files (*)|*";

const char* AboutItemCaption(bool chinese) {
  return ControlCaption(kIdAbout, chinese);
}

std::string AboutText(bool chinese) {
  const std::string title = WindowTitle();
  return chinese ? title + "\n\n条码扫描器和扫描引擎的固件更新程序。"
                 : title + "\n\nFirmware flasher for the scanners and scan engines.";
}

std::string PanelText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

}  // namespace flasher::gui
