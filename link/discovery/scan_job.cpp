#include "link/discovery/scan_job.h"

#include "link/discovery/scan_values.h"

namespace discovery {

void PrepareScanJob(ScanJob& job, int port, int baud, int dataBits, int stopBits, int parity) {
  job.port = port;
  job.bauds = ValuesToTry(baud, kBaudRates);
  job.dataBits = ValuesToTry(dataBits, kDataBitsValues);
  job.stopBits = ValuesToTry(stopBits, kStopBitsValues);
  job.parities = ValuesToTry(parity, kParityValues);
  job.totalTries = static_cast<int>(job.bauds.size() * job.dataBits.size() * job.stopBits.size() *
                                    job.parities.size());
  job.triesDone = 0;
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
