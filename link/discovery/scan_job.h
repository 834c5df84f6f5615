#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "link/serial_settings.h"

namespace discovery {

// One line-setting combination of a job.
struct ScanTry {
  int baud = 0;
  int dataBits = 0;
  int stopBits = 0;
  int parity = 0;
};

// The search of one port. The value lists and the total are fixed when the job is queued; the
// flags and counters are shared between the worker running the job and the window thread, each
// an atomic word. The worker publishes found settings before it raises found.
struct ScanJob {
  static constexpr int kExitCodeNormal = 13;

  int port = 0;
  std::vector<int> bauds;
  std::vector<int> dataBits;
  std::vector<int> stopBits;
  std::vector<int> parities;
  int totalTries = 0;
  // The settings the port last answered at, tried before the rest (which then skip them); set
  // only when they lie within the lists.
  std::optional<ScanTry> firstTry;
  int firstTryUsualIndex = -1;  // where the first try stands in the usual order

  std::atomic<bool> found{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::atomic<int> triesDone{0};
  // 0 while the worker runs; 13 as the worker's very last step.
  std::atomic<int> exitCode{0};
  devlink::SerialSettings foundSettings;
  // How many tries it took to find the device (1: the first one answered); set before found.
  int triesToFind = 0;

  int slot = -1;
  std::thread worker;
};

// Fills the value lists of a job for the requested values (kAuto: the full list) and its total.
void PrepareScanJob(ScanJob& job, int port, int baud, int dataBits, int stopBits, int parity);

// Value lists chosen by the caller, tried in their order. Values the full lists do not hold are
// dropped; a list left empty searches the full list.
struct ScanLists {
  std::vector<int> bauds;
  std::vector<int> dataBits;
  std::vector<int> stopBits;
  std::vector<int> parities;
};
void PrepareScanJob(ScanJob& job, int port, const ScanLists& lists);

// Puts remembered first in the job's try order when the job's lists hold it; otherwise the
// order stays as it is. The number of tries does not change.
void TryFirst(ScanJob& job, const ScanTry& remembered);

// Try number index (0 .. totalTries-1) of a job in the order the worker runs them: the first try
// (if any), then parity outermost, stop bits, data bits, and baud innermost.
ScanTry TryAt(const ScanJob& job, int index);

// The settings a worker opens for one try.
devlink::SerialSettings SettingsForTry(int port, const ScanTry& attempt);

}  // namespace discovery
