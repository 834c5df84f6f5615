#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "link/discovery/device_choices.h"
#include "link/discovery/scan_owner.h"
#include "link/discovery/scan_table.h"
#include "link/serial_settings.h"

namespace discovery {

// Everything the Device Selection dialog decides, without a window: the remembered choices, the
// serial and USB modes, the two pages, starting the search and taking its result. The dialog
// shows what this model holds and forwards its controls' events to it.
class DeviceSelectModel {
 public:
  enum class Page { kSettings = 1, kSearch = 2 };
  enum class OkOutcome {
    kClose,          // close the dialog with OK; Result() holds the choice
    kSearchStarted,  // the search page is up and the scan runs: arm the 300 ms refresh timer
    kSearchFailed,   // the search page is up but nothing could be started
  };
  static constexpr int kRefreshMs = 300;
  static constexpr int kProgressRange = 1000;

  // Starts from the defaults and the remembered connection of the "./sysConf.txt" head.
  explicit DeviceSelectModel(std::string_view sysConfHead = {});

  // The link's current settings, handed in before the dialog shows.
  void SetResult(const devlink::SerialSettings& settings) { result_ = settings; }
  const devlink::SerialSettings& Result() const { return result_; }

  // Opening: USB mode when the last connection was the data pipe, otherwise serial mode; then
  // the settings page for the tested ports (CPortList::EnumerateAndTest).
  void Open(const std::vector<PortChoice>& testedPorts);
  // The settings page: in serial mode the lists for the tested ports with the remembered
  // choices (no port left: USB mode); in USB mode the lists are disabled.
  void FillSettingsPage(const std::vector<PortChoice>& testedPorts);

  Page CurrentPage() const { return page_; }
  bool UsbMode() const { return usbMode_; }
  bool SerialRadioChecked() const { return !usbMode_; }
  bool UsbRadioChecked() const { return usbMode_; }
  bool ListsEnabled() const { return !usbMode_; }
  const ChoiceLists& Lists() const { return lists_; }
  // The selection the lists show (the remembered one, fitted to the lists).
  const ChoiceIndices& Selection() const { return shown_; }

  // Radio buttons: true when the settings page must be filled again (with a fresh port test).
  bool SerialPortsClicked();
  bool UsbClicked();
  // The port list changed: the baud index the baud list must show.
  int PortChanged(int portIndex, int baudIndex);

  // "OK" on the settings page with the indices the lists show. A search runs when the serial
  // page has Auto in any list; the scan is owned by owner.
  OkOutcome SettingsOk(const ChoiceIndices& shown, ScanTable& table, IScanOwner& owner);

  // The refresh timer of the search page. Returns true while the timer must be armed again.
  bool RefreshSearch(const ScanTable& table);
  int ProgressPosition() const { return progressPosition_; }
  const std::string& ProgressText() const { return progressText_; }
  // The found devices as the list shows them ("COM3"), and whether "OK" may be pressed.
  const std::vector<std::string>& FoundLabels() const { return foundLabels_; }
  bool FoundListEnabled() const { return !shownFound_.empty(); }
  // The baud edit for a found-list choice: "%d", or empty for no device.
  std::string FoundBaudText(int foundIndex) const;

  // "OK" on the search page: the scan stops and the device chosen in the list (as shown, even
  // if the scan has found more since) becomes the result. false when the index shows nothing.
  bool SearchOk(ScanTable& table, int foundIndex);
  // "Back": the scan stops; the window then fills the settings page again.
  void Back(ScanTable& table);
  // "Cancel" on any page.
  void Cancel(ScanTable& table);

 private:
  void EnterUsbMode();
  void EnterSerialMode();

  devlink::SerialSettings result_;
  ChoiceIndices remembered_;
  ChoiceIndices shown_;
  bool usbAtStart_ = false;
  bool usbMode_ = false;
  Page page_ = Page::kSettings;
  std::vector<PortChoice> ports_;
  ChoiceLists lists_;
  std::vector<devlink::SerialSettings> shownFound_;
  std::vector<std::string> foundLabels_;
  int progressPosition_ = 0;
  std::string progressText_;
};

}  // namespace discovery
