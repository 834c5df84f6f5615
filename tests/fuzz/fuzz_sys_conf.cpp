// "./sysConf.txt": any file is read without harm; the language dialog's line keeps the
// connection fields (everything up to the first ':') and, where the line fits the part that is
// read, the language; a connection line reads back as the choices it was written from.

#include "fuzz_support.h"
#include "link/discovery/device_choices.h"
#include "link/discovery/sys_conf.h"

namespace {

// RestoreConnection's result is ignored. Fields it does not set keep the defaults of a fresh
// RememberedConnection, and that is what the expected value at the end is built from.
discovery::RememberedConnection Restore(std::string_view head) {
  discovery::RememberedConnection r;
  discovery::RestoreConnection(head, &r);
  return r;
}

// Only choices and usbAtStart are compared.
bool Same(const discovery::RememberedConnection& a, const discovery::RememberedConnection& b) {
  return a.choices == b.choices && a.usbAtStart == b.usbAtStart;
}

// Each call overwrites the same scratch file, so every round sees only its own line. What comes
// back is the head read from the file, which is at most kSysConfReadLimit bytes (see the check
// below).
std::string WriteAndRead(const std::string& line) {
  const std::string path = fuzz::ScratchPath("sysConf.txt");
  std::string error;
  FUZZ_CHECK(discovery::WriteSysConf(line, &error, path), "sysConf.txt not written");
  return discovery::ReadSysConfHead(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int language = in.ConsumeIntegralInRange(0, 1);
  // kind, dataBits, stopBits and parity each reach one step past their valid values, so
  // ConnectionLine also gets values it cannot store.
  const int kind = in.ConsumeIntegralInRange(-1, 4);
  const int baud = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 2000000) : 115200;
  const int dataBits = in.ConsumeIntegralInRange(4, 9);
  const int stopBits = in.ConsumeIntegralInRange(0, 3);
  const int parity = in.ConsumeIntegralInRange(-1, 3);
  const std::string file = in.ConsumeRemainingBytesAsString();

  // Whatever the file holds.
  const std::string head = WriteAndRead(file);
  FUZZ_CHECK(head == file.substr(0, discovery::kSysConfReadLimit), "head is not the file's start");
  // This restore is only run on arbitrary text; its result is not checked.
  Restore(head);
  const int fileLanguage = discovery::LanguageFromSysConf(head);
  FUZZ_CHECK(fileLanguage == 0 || fileLanguage == 1, "language outside 0..1");

  // The language dialog rewrites the line.
  const std::string languageLine = discovery::LanguageLine(head, language);
  const std::string afterDialog = WriteAndRead(languageLine);
  // When the head has a colon, the rewritten line must start with the same bytes up to and
  // including it.
  const size_t colon = head.find(':');
  if (colon != std::string::npos)
    FUZZ_CHECK(afterDialog.compare(0, colon + 1, head, 0, colon + 1) == 0,
               "the language dialog changed the connection fields");
  else
    FUZZ_CHECK(afterDialog.rfind(discovery::kNoConnectionFields, 0) == 0,
               "a line without connection fields did not get the empty ones");
  // A rewritten line longer than the read limit is cut when read back, so its language is only
  // checked when it fits.
  if (languageLine.size() <= discovery::kSysConfReadLimit)
    FUZZ_CHECK(discovery::LanguageFromSysConf(afterDialog) == language, "language not kept");

  // A connection line as the dialog writes it.
  const std::string line =
      discovery::ConnectionLine(kind, baud, dataBits, stopBits, parity, language);
  const std::string back = WriteAndRead(line);
  FUZZ_CHECK(discovery::LanguageFromSysConf(back) == language, "language of a connection lost");
  const discovery::RememberedConnection restored = Restore(back);
  discovery::RememberedConnection expected;
  // Kind 0 maps to port 1 and kind 3 to port 3; other kinds keep the default port.
  if (kind == 0) expected.choices.port = 1;
  if (kind == 3) expected.choices.port = 3;
  expected.usbAtStart = kind == 1;
  // A baud of 0 means automatic. A baud whose index is 0 leaves the default choice.
  if (baud == 0)
    expected.choices.baud = discovery::kAutoIndex;
  else if (discovery::BaudIndexOf(baud) != 0)
    expected.choices.baud = discovery::BaudIndexOf(baud);
  // Data bits 5..8 become choices 1..4; for example, 7 becomes 3.
  if (dataBits >= 5 && dataBits <= 8) expected.choices.dataBits = dataBits - 4;
  if (stopBits >= 0 && stopBits <= discovery::StopBitsChoiceCount())
    expected.choices.stopBits = stopBits;
  // Parity is shifted up by one, so parity 0 is stored as choice 1.
  if (parity >= 0 && parity < discovery::ParityChoiceCount()) expected.choices.parity = parity + 1;
  FUZZ_CHECK(Same(restored, expected), "a connection line restores other choices");
  return 0;
}
