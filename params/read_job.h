#pragma once

// Reading the configuration: the queries of a read section go out one by one, each answer is
// decoded into the current copies, and the section's parameters are then snapshotted.

#include <cstdint>
#include <string>
#include <vector>

#include "link/command_transport.h"
#include "link/io_log.h"
#include "params/job_control.h"
#include "params/parameter_store.h"

namespace params {

struct ReadResult {
  bool done = false;  // the walk ended normally (the read-done flag)
  bool aborted = false;
  bool linkLost = false;  // a query could not be written: the device is gone
  int queries = 0;
  int accepted = 0;  // answers received and decoded
  uint64_t bytesSent = 0;
  uint64_t bytesReceived = 0;
  std::vector<std::string> unanswered;  // queries with no usable answer, or a rejected one
};

// Reads one section (store.readSection and store.codeIdReloadMode as set by the caller). Holds
// the link lock for the whole read.
ReadResult ReadSection(ParameterStore& store, devlink::CCommandTransport& transport,
                       devlink::IOLog* log, const JobControl& control);

// The general read followed by the page reads: every parameter the device reports.
ReadResult ReadEverything(ParameterStore& store, devlink::CCommandTransport& transport,
                          devlink::IOLog* log, const JobControl& control);

}  // namespace params
