#include "link/discovery/scan_job.h"

#include <algorithm>

#include "link/discovery/scan_values.h"

namespace discovery {
namespace {

std::vector<int> Narrowed(const std::vector<int>& wanted, std::span<const int> full) {
  std::vector<int> values;
  for (int value : wanted) {
    if (std::find(full.begin(), full.end(), value) != full.end() &&
        std::find(values.begin(), values.end(), value) == values.end()) {
      values.push_back(value);
    }
  }
  if (values.empty()) values.assign(full.begin(), full.end());
  return values;
}

void CountTries(ScanJob& job) {
  job.totalTries = static_cast<int>(job.bauds.size() * job.dataBits.size() *
                                    job.stopBits.size() * job.parities.size());
  job.triesDone = 0;
}

}  // namespace

void PrepareScanJob(ScanJob& job, int port, int baud, int dataBits, int stopBits, int parity) {
  job.port = port;
  job.bauds = ValuesToTry(baud, kBaudRates);
  job.dataBits = ValuesToTry(dataBits, kDataBitsValues);
  job.stopBits = ValuesToTry(stopBits, kStopBitsValues);
  job.parities = ValuesToTry(parity, kParityValues);
  CountTries(job);
}

void PrepareScanJob(ScanJob& job, int port, const ScanLists& lists) {
  job.port = port;
  job.bauds = Narrowed(lists.bauds, kBaudRates);
  job.dataBits = Narrowed(lists.dataBits, kDataBitsValues);
  job.stopBits = Narrowed(lists.stopBits, kStopBitsValues);
  job.parities = Narrowed(lists.parities, kParityValues);
  CountTries(job);
}

ScanTry TryAt(const ScanJob& job, int index) {
  const int nb = static_cast<int>(job.bauds.size());
  const int nd = static_cast<int>(job.dataBits.size());
  const int ns = static_cast<int>(job.stopBits.size());
  ScanTry attempt;
  attempt.baud = job.bauds[index % nb];
  index /= nb;
  attempt.dataBits = job.dataBits[index % nd];
  index /= nd;
  attempt.stopBits = job.stopBits[index % ns];
  index /= ns;
  attempt.parity = job.parities[index];
  return attempt;
}

devlink::SerialSettings SettingsForTry(int port, const ScanTry& attempt) {
  devlink::SerialSettings settings;
  settings.useSerial = 1;
  settings.useDataPipe = 0;
  settings.port = port;
  settings.baud = attempt.baud;
  settings.dataBits = attempt.dataBits;
  settings.stopBits = attempt.stopBits;
  settings.parity = attempt.parity;
  settings.reserved = 0;
  return settings;
}

}  // namespace discovery
