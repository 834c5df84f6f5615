#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/port_holder.h"
#include "platform/port_registry.h"
#include "platform/serial_node_info.h"

namespace cli {

// What "velcon-cli doctor" finds about one COM port.
struct PortFinding {
  platform::PortEntry port;
  platform::SerialNodeInfo node;
  std::optional<platform::PortHolder> holder;
  bool busy = false;                  // held by a program, seen or not
  std::vector<std::string> problems;  // each says what is wrong and what to do
};

// The whole report: the ports, ModemManager, the data pipe, and what needs attention.
struct DoctorReport {
  std::vector<PortFinding> ports;
  bool modemManagerRunning = false;
  std::vector<std::string> modemManagerRules;  // udev rules that keep it off devices
  std::string pipeSocket;
  bool pipePresent = false;
  bool pipeAnswering = false;
  std::string decoderProgram;  // empty: the build has no barcode decoder
  bool decoderWorks = false;
  std::vector<std::string> problems;  // every problem of the report, ports included

  bool NeedsAttention() const { return !problems.empty(); }
};

// Looks at the system (or at VELCON_COM_DIR), the data pipe's socket and the barcode decoder.
DoctorReport RunDoctor();

// The report for people, and as one JSON object.
std::string DoctorText(const DoctorReport& report);
std::string DoctorJson(const DoctorReport& report);

}  // namespace cli
