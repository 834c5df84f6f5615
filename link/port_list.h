#pragma once

#include <string>
#include <vector>

namespace devlink {

// The serial ports of the system, ascending by number, and the baud rates offered for them.
class CPortList {
 public:
  static constexpr int kMaxPorts = 256;
  static constexpr int kMaxBauds = 256;

  // Registry only (platform::ListSerialPorts).
  void Enumerate();
  // Enumerate, then keep only the ports that open at 9600 8N1 (missing or held ports drop out).
  void EnumerateAndTest();
  // Fills the list from port names as the system registry gives them ("COM3"): the core of
  // Enumerate, usable with any list of names.
  void EnumerateNames(const std::vector<std::string>& names);
  void Clear();

  int PortCount() const { return static_cast<int>(ports_.size()); }
  // Number and name of the port at index; 0 and "" when out of range.
  int GetPort(int index, std::string* name = nullptr) const;
  int BaudCount() const { return baudCount_; }
  // Rate at (port index, baud index) and its "%d" text; 0 when either index is out of range.
  int GetBaudText(int portIndex, int baudIndex, std::string* text = nullptr) const;

  // Port number of a registry name: -1 for empty or not starting with "COM", 0 for the bare
  // "COM", otherwise the decimal digits after it up to the first non-digit.
  static int ParsePortNumber(const std::string& name);

 private:
  struct Entry {
    std::string name;
    int number = 0;
  };
  std::vector<Entry> ports_;
  std::vector<int> bauds_;
  int baudCount_ = 0;
  // Baud entries per port instead of one common list; every path leaves it false.
  bool baudsPerPort_ = false;
};

}  // namespace devlink
