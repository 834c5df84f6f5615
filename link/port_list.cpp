/*
 * Builds the list of serial ports, sorted by the number parsed from each name. Names below 1 are
 * left out. Any non-empty list gets the common baud table. EnumerateAndTest can then drop the
 * ports that fail a trial open. The getters index into the result and return 0 outside it.
 */
#include "link/port_list.h"

#include "link/baud_rates.h"
#include "link/serial_port.h"
#include "platform/port_registry.h"

namespace devlink {
namespace {

// The settings a port is tried at when testing whether it opens.
constexpr int kTestBaud = 9600;
constexpr int kTestDataBits = 8;
constexpr int kTestStopBits = 1;
constexpr int kTestParity = 0;

}  // namespace

int CPortList::ParsePortNumber(const std::string& name) {
  // "com3" fails this test because the comparison is case-sensitive, and gives -1.
  if (name.empty() || name.compare(0, 3, "COM") != 0) return -1;
  // A name with no digit after "COM", such as "COM" or "COMx", gives 0. So does "COM0".
  if (name.size() < 4) return 0;
  int number = 0;
  // Digits are read up to the first non-digit: "COM12a" gives 12.
  for (size_t i = 3; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    number = number * 10 + (name[i] - '0');
    // Far beyond any port; stop before the value could overflow.
    if (number > 100000) break;
  }
  return number;
}

void CPortList::Clear() {
  ports_.clear();
  bauds_.clear();
  baudCount_ = 0;
  baudsPerPort_ = false;
}

void CPortList::EnumerateNames(const std::vector<std::string>& names) {
  Clear();
  for (const auto& name : names) {
    // The cap counts only accepted entries, so rejected names do not use up slots.
    if (static_cast<int>(ports_.size()) >= kMaxPorts) break;
    const int number = ParsePortNumber(name);
    // Names that are not "COM" or carry number 0 are skipped.
    if (number < 1) continue;
    // After every entry with a number less than or equal to it: duplicates keep their order.
    auto at = ports_.begin();
    while (at != ports_.end() && at->number <= number) ++at;
    // Inserts in sorted order, after equal numbers: COM5, COM3, COM5 gives COM3, COM5, COM5.
    ports_.insert(at, Entry{name, number});
  }
  if (!ports_.empty()) {
    bauds_.assign(kBaudRates.begin(), kBaudRates.end());
    baudCount_ = static_cast<int>(bauds_.size());
  }
}

void CPortList::Enumerate() {
  EnumerateNames(platform::SerialPortNames());
}

void CPortList::EnumerateAndTest() {
  Enumerate();
  for (auto it = ports_.begin(); it != ports_.end();) {
    CSerialPort port;
    // Each port is opened at 9600 8N1 and closed at once. Ports that fail are erased.
    if (port.Open(it->number, kTestBaud, kTestDataBits, kTestStopBits, kTestParity)) {
      port.Close();
      ++it;
    } else {
      it = ports_.erase(it);
    }
  }
  // Only the count is zeroed; the baud table itself stays.
  if (ports_.empty()) baudCount_ = 0;
}

int CPortList::GetPort(int index, std::string* name) const {
  if (index < 0 || index >= PortCount()) {
    if (name) name->clear();
    return 0;
  }
  if (name) *name = ports_[static_cast<size_t>(index)].name;
  return ports_[static_cast<size_t>(index)].number;
}

int CPortList::GetBaudText(int portIndex, int baudIndex, std::string* text) const {
  if (portIndex < 0 || portIndex >= PortCount() || baudIndex < 0 || baudIndex >= baudCount_) {
    return 0;
  }
  // With baudsPerPort_ false the rate depends only on baudIndex, the same for every port.
  const size_t at = baudsPerPort_ ? static_cast<size_t>(portIndex) : static_cast<size_t>(baudIndex);
  if (at >= bauds_.size()) return 0;
  const int rate = bauds_[at];
  if (text) *text = std::to_string(rate);
  return rate;
}

}  // namespace devlink
