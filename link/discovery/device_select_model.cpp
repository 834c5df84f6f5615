/*
 * Keeps the Device Selection dialog's state apart from any window. The constructor restores the
 * remembered choices, and Open picks USB or serial mode and fills the settings page. SettingsOk
 * either closes with fixed settings or queues one scan job per port and starts the search.
 * RefreshSearch and SearchOk then follow the scan until a found device becomes the result. result_
 * carries the useSerial and useDataPipe flags that every mode change rewrites.
 */
#include "link/discovery/device_select_model.h"

#include <cstdio>

#include "common/translate.h"
#include "link/discovery/sys_conf.h"

namespace discovery {
namespace {

// The result before the link hands in its settings.
devlink::SerialSettings InitialResult() {
  // Starts on the data pipe with 8 data bits, 1 stop bit and parity code 1 until SetResult hands
  // in the link's settings.
  devlink::SerialSettings s;
  s.useSerial = 0;
  s.useDataPipe = 1;
  s.port = 0;
  s.baud = 115200;
  s.dataBits = 8;
  s.stopBits = 1;
  s.parity = 1;
  s.reserved = 1;
  return s;
}

std::string FormatProgress(double percent) {
  char text[64];
  std::snprintf(text, sizeof text, common::Translate("Progress: %3.1f%%").c_str(), percent);
  return text;
}

}  // namespace

DeviceSelectModel::DeviceSelectModel(std::string_view sysConfHead) : result_(InitialResult()) {
  RememberedConnection remembered;
  RestoreConnection(sysConfHead, &remembered);
  remembered_ = remembered.choices;
  usbAtStart_ = remembered.usbAtStart;
  if (usbAtStart_) {
    result_.useSerial = 0;
    result_.useDataPipe = 1;
  }
  progressText_ = FormatProgress(0.0);
}

void DeviceSelectModel::EnterUsbMode() {
  usbMode_ = true;
  result_.useSerial = 0;
  result_.useDataPipe = 1;
}

void DeviceSelectModel::EnterSerialMode() {
  usbMode_ = false;
  result_.useSerial = 1;
  result_.useDataPipe = 0;
}

void DeviceSelectModel::Open(const std::vector<PortChoice>& testedPorts) {
  if (usbAtStart_) {
    EnterUsbMode();
  } else {
    EnterSerialMode();
  }
  FillSettingsPage(testedPorts);
}

void DeviceSelectModel::FillSettingsPage(const std::vector<PortChoice>& testedPorts) {
  page_ = Page::kSettings;
  ports_ = testedPorts;
  lists_ = {};
  // A serial page with no tested port has nothing to show, so the model falls back to USB mode;
  // lists_ stays empty in USB mode.
  if (!usbMode_ && ports_.empty()) EnterUsbMode();
  if (!usbMode_) {
    lists_ = BuildChoiceLists(ports_);
    shown_ = ClampChoices(remembered_, static_cast<int>(ports_.size()));
  } else {
    result_.useSerial = 0;
  }
}

bool DeviceSelectModel::SerialPortsClicked() {
  // A dialog that opened on the data pipe shows "USB" checked, so the first click on
  // "Serial Ports" already switches, like every later one.
  usbAtStart_ = false;
  if (!usbMode_) return false;
  EnterSerialMode();
  return true;
}

bool DeviceSelectModel::UsbClicked() {
  if (usbMode_) return false;
  EnterUsbMode();
  return true;
}

int DeviceSelectModel::PortChanged(int portIndex, int baudIndex) {
  shown_.port = portIndex;
  shown_.baud = BaudIndexAfterPortChange(portIndex, baudIndex);
  return shown_.baud;
}

DeviceSelectModel::OkOutcome DeviceSelectModel::SettingsOk(const ChoiceIndices& shown,
                                                           ScanTable& table, IScanOwner& owner) {
  if (usbMode_) {
    result_.useSerial = 0;
    result_.useDataPipe = 1;
    return OkOutcome::kClose;
  }
  // The indices come from the window, so they are fitted to the lists again before use.
  shown_ = ClampChoices(shown, static_cast<int>(ports_.size()));
  if (!ChoiceNeedsSearch(shown_)) {
    result_ = SettingsFromChoices(shown_, ports_, result_);
    return OkOutcome::kClose;
  }

  page_ = Page::kSearch;
  shownFound_.clear();
  foundLabels_.clear();
  progressPosition_ = 0;
  progressText_ = FormatProgress(0.0);
  table.ResetScan();
  table.SetScanOwner(&owner);
  // Remembering the searched choice lets the refilled settings page, which clamps remembered_,
  // show it again after Back.
  remembered_ = shown_;
  const ScanRequest request = ScanRequestFromChoices(shown_);
  for (size_t i = 0; i < ports_.size(); ++i) {
    // List index i + 1 is tested port i, since Auto takes index 0; a fixed port queues only its
    // own job, while Auto queues one job per tested port.
    if (shown_.port != kAutoIndex && static_cast<int>(i) + 1 != shown_.port) continue;
    table.AddScanJob(ports_[i].number, request.baud, request.dataBits, request.stopBits,
                     request.parity);
  }
  return table.StartScan() ? OkOutcome::kSearchStarted : OkOutcome::kSearchFailed;
}

bool DeviceSelectModel::RefreshSearch(const ScanTable& table) {
  const double percent = table.ScanProgress();
  // Example: 42.5 percent becomes position 425 of 1000.
  progressPosition_ = static_cast<int>(percent * kProgressRange / 100.0);
  progressText_ = FormatProgress(percent);
  // Rebuilt whole from the table only when it has found more than is shown; each label is COM
  // followed by the port number.
  if (table.FoundCount() > static_cast<int>(shownFound_.size())) {
    shownFound_.clear();
    foundLabels_.clear();
    for (int i = 0; i < table.FoundCount(); ++i) {
      shownFound_.push_back(*table.GetFound(i));
      foundLabels_.push_back("COM" + std::to_string(shownFound_.back().port));
    }
  }
  return !table.ScanFinished();
}

std::string DeviceSelectModel::FoundBaudText(int foundIndex) const {
  if (foundIndex < 0 || foundIndex >= static_cast<int>(shownFound_.size())) return {};
  return std::to_string(shownFound_[static_cast<size_t>(foundIndex)].baud);
}

bool DeviceSelectModel::SearchOk(ScanTable& table, int foundIndex) {
  // The scan stops even when the index is out of range and false is returned.
  table.StopScan();
  if (foundIndex < 0 || foundIndex >= static_cast<int>(shownFound_.size())) return false;
  result_ = shownFound_[static_cast<size_t>(foundIndex)];
  return true;
}

void DeviceSelectModel::Back(ScanTable& table) {
  table.StopScan();
  page_ = Page::kSettings;
}

void DeviceSelectModel::Cancel(ScanTable& table) {
  table.StopScan();
}

}  // namespace discovery
