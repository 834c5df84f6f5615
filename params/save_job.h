#pragma once

// Writing changes to the device: everything that differs from the as-read copies goes out as
// one set batch, framed sets for the device-information strings and a separate interface batch.
// The result and its messages are handed back; the caller shows them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/command_transport.h"
#include "link/io_log.h"
#include "params/job_control.h"
#include "params/parameter_store.h"
#include "params/setting_codes.h"

namespace params {

inline constexpr const char* kRestoreCodeIdsCommand = "FWL1851743;";
inline constexpr const char* kUnlockToken = "~ZqMfgU~";
// The set batch's ACK may take a while: up to 11 rounds of a 500 ms pause and a 500 ms read.
inline constexpr int kAckRounds = 11;
inline constexpr int kAckRoundMs = 1000;
inline constexpr int kInterfaceAnswerMs = 1000;
inline constexpr int kRestoreCodeIdsAnswerMs = 500;

struct SaveOptions {
  bool factoryDataMode = false;
  // Called when an interface batch is about to go out, with block 188 as it will be: the
  // program rewrites its connection settings file from it.
  std::function<void(const uint32_t* interfaceBlock)> onInterfaceChange;
};

struct SaveResult {
  int returnValue = 0;    // 1: success or nothing to send; 0: the set batch failed
  bool accepted = false;  // everything sent was acknowledged (or nothing was sent)
  bool nothingToSend = false;
  bool interfaceChanged = false;      // the interface batch went out and the link was closed
  std::vector<std::string> messages;  // in the order they are shown (params::msg keys)
  std::string setBatch;               // what was sent, for traces and tests
  std::string interfaceBatch;
  // The fate of the set batch: written to the link at all, and acknowledged by the device.
  bool setBatchWritten = false;
  bool setBatchAcknowledged = false;
};

SaveResult SaveChanges(ParameterStore& store, devlink::CCommandTransport& transport,
                       devlink::IOLog* log, const JobControl& control, const SaveOptions& options);

}  // namespace params
