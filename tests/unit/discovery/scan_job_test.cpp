/*
 * Checks the scan planning that needs no port: which values each line setting tries, the per-try
 * time-out for a baud rate, the order in which TryAt walks a job's combinations, and how fixed
 * values or caller lists shrink a job.
 */
#include "link/discovery/scan_job.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/discovery/scan_values.h"

namespace {

using V = std::vector<int>;

// A listed value is tried alone. A request of -1, an unlisted rate such as 28800, or a baud of 0
// all give the full list, fastest first. A parity of 0 is a real value, so it stays alone.
TEST(ScanValues, RequestedValueOrFullList) {
  const V allBauds{115200, 57600, 38400, 19200, 14400, 9600, 4800, 2400, 1200, 600, 300};
  EXPECT_EQ(discovery::ValuesToTry(9600, discovery::kBaudRates), V{9600});
  EXPECT_EQ(discovery::ValuesToTry(-1, discovery::kBaudRates), allBauds);
  EXPECT_EQ(discovery::ValuesToTry(28800, discovery::kBaudRates), allBauds);
  // A baud of 0 would divide the try time-out by zero: it searches instead.
  EXPECT_EQ(discovery::ValuesToTry(0, discovery::kBaudRates), allBauds);
  EXPECT_EQ(discovery::ValuesToTry(0, discovery::kParityValues), V{0});
  EXPECT_EQ(discovery::ValuesToTry(-1, discovery::kParityValues), (V{0, 1, 2, 3, 4}));
  EXPECT_EQ(discovery::ValuesToTry(-1, discovery::kDataBitsValues), (V{8, 7, 6, 5}));
  EXPECT_EQ(discovery::ValuesToTry(-1, discovery::kStopBitsValues), (V{1, 2}));
}

// The expected time-outs grow as the rate falls, from 300 ms at 115200 to 492 ms at 300.
TEST(ScanValues, TryTimeout) {
  EXPECT_EQ(discovery::TryTimeoutMs(115200), 300);
  EXPECT_EQ(discovery::TryTimeoutMs(9600), 306);
  EXPECT_EQ(discovery::TryTimeoutMs(14400), 304);
  EXPECT_EQ(discovery::TryTimeoutMs(300), 492);
}

// Baud varies fastest and parity slowest, so index = ((parity·2 + stop)·4 + data)·11 + baud, each
// term being a position in its list. For example, index 11 is 115200 with 7 data bits, 1 stop bit
// and parity 0.
TEST(ScanJob, FullSearchIs440TriesInParityStopDataBaudOrder) {
  discovery::ScanJob job;
  discovery::PrepareScanJob(job, 3, -1, -1, -1, -1);
  ASSERT_EQ(job.totalTries, 440);
  int index = 0;
  for (int parity : {0, 1, 2, 3, 4}) {
    for (int stop : {1, 2}) {
      for (int data : {8, 7, 6, 5}) {
        for (int baud : {115200, 57600, 38400, 19200, 14400, 9600, 4800, 2400, 1200, 600, 300}) {
          const discovery::ScanTry t = discovery::TryAt(job, index++);
          ASSERT_EQ(t.parity, parity);
          ASSERT_EQ(t.stopBits, stop);
          ASSERT_EQ(t.dataBits, data);
          ASSERT_EQ(t.baud, baud);
        }
      }
    }
  }
}

// With baud, stop bits and parity fixed, only the four data-bit values remain, so index 3 is the
// last of them: 5 data bits.
TEST(ScanJob, FixedValuesNarrowTheSearch) {
  discovery::ScanJob job;
  discovery::PrepareScanJob(job, 7, 9600, -1, 2, 0);
  EXPECT_EQ(job.totalTries, 4);
  const discovery::ScanTry last = discovery::TryAt(job, 3);
  EXPECT_EQ(last.baud, 9600);
  EXPECT_EQ(last.dataBits, 5);
  EXPECT_EQ(last.stopBits, 2);
  EXPECT_EQ(last.parity, 0);
  // The settings built for a try are a serial port (useSerial 1, no data pipe) on the job's port,
  // with reserved 0.
  const devlink::SerialSettings s = discovery::SettingsForTry(7, last);
  EXPECT_EQ(s.useSerial, 1);
  EXPECT_EQ(s.useDataPipe, 0);
  EXPECT_EQ(s.port, 7);
  EXPECT_EQ(s.reserved, 0);
}

// Caller lists keep their order but lose unknown rates (12345) and repeats (the second 9600). An
// empty list means every data-bit value. Tries: 2 rates × 4 × 1 × 1 = 8.
TEST(ScanJob, CallerListsKeepTheirOrderAndDropValuesNoLineUses) {
  discovery::ScanJob job;
  discovery::PrepareScanJob(job, 2,
                            discovery::ScanLists{{9600, 12345, 9600, 115200}, {}, {2}, {0}});
  EXPECT_EQ(job.bauds, (V{9600, 115200}));
  EXPECT_EQ(job.dataBits, (V{8, 7, 6, 5}));
  EXPECT_EQ(job.stopBits, V{2});
  EXPECT_EQ(job.parities, V{0});
  EXPECT_EQ(job.totalTries, 8);
}

}  // namespace
