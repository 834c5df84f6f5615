/*
 * Builds each port's search order. PrepareScanJob fills the value lists and the total count, and
 * TryFirst may move one remembered combination to the front. TryAt maps a try number to its
 * combination without storing the sequence, and SettingsForTry turns that combination into the
 * serial settings a worker opens.
 */
#include "link/discovery/scan_job.h"

#include <algorithm>

#include "link/discovery/scan_values.h"

namespace discovery {
namespace {

// Keeps the wanted values that the full list holds, in the wanted order and without repeats; when
// none remain, the whole full list is used.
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

int IndexIn(const std::vector<int>& values, int value) {
  const auto it = std::find(values.begin(), values.end(), value);
  return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

// The usual order: parity outermost, baud innermost.
ScanTry UsualTryAt(const ScanJob& job, int index) {
  // Reads index as a mixed-radix number with baud varying fastest: with 3 bauds, 2 data bits and 1
  // stop bit, index 7 gives baud 1, data 0, stop 0, parity 1.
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

void CountTries(ScanJob& job) {
  // Any earlier first try is cleared, since the lists it was placed in have changed.
  job.firstTry.reset();
  job.firstTryUsualIndex = -1;
  job.totalTries = static_cast<int>(job.bauds.size() * job.dataBits.size() * job.stopBits.size() *
                                    job.parities.size());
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

void TryFirst(ScanJob& job, const ScanTry& remembered) {
  const int b = IndexIn(job.bauds, remembered.baud);
  const int d = IndexIn(job.dataBits, remembered.dataBits);
  const int s = IndexIn(job.stopBits, remembered.stopBits);
  const int p = IndexIn(job.parities, remembered.parity);
  if (b < 0 || d < 0 || s < 0 || p < 0) return;  // outside what was asked for
  const int nb = static_cast<int>(job.bauds.size());
  const int nd = static_cast<int>(job.dataBits.size());
  const int ns = static_cast<int>(job.stopBits.size());
  job.firstTry = remembered;
  // The inverse of UsualTryAt: p 1, s 0, d 0, b 1 give ((1*1+0)*2+0)*3+1 = 7.
  job.firstTryUsualIndex = ((p * ns + s) * nd + d) * nb + b;
}

ScanTry TryAt(const ScanJob& job, int index) {
  if (!job.firstTry) return UsualTryAt(job, index);
  if (index == 0) return *job.firstTry;
  // The usual order without the combination already tried first.
  int usual = index - 1;
  // Index 0 is spent on the first try, so later indices shift down by one and skip its usual slot:
  // with slot 7, index 7 maps to usual 6 and index 8 to usual 8, so every other combination is
  // covered once.
  if (usual >= job.firstTryUsualIndex) ++usual;
  return UsualTryAt(job, usual);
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
