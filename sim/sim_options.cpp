/*
 * Turns the simulator's command-line words into a SimOptions, checking each value as it is read.
 * ParseOptions walks the arguments once; an option may carry its value after "=" or in the next
 * argument. The private helpers check the number ranges, the serial line text and the image size.
 * Options the loop does not know are handed to the boot module, and the --link and --xpipe
 * conflict is checked only after every argument has been read. On the first bad argument it stops
 * with *error set, so fields set by earlier arguments stay as they are.
 */
#include "sim/sim_options.h"

#include <charconv>

#include "sim/boot/boot_module.h"
#include "sim/symbologies.h"

namespace sim {
namespace {

// from_chars takes no leading spaces or '+', though it does take a leading '-'. ptr != end rejects
// trailing text, so "96x" fails. *value is written only when the whole text is a number within
// [min, max].
bool ParseInt(const std::string& text, int min, int max, int* value) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end || v < min || v > max) return false;
  *value = v;
  return true;
}

// The range test is written as !(v >= min && v <= max) so that a NaN, which from_chars can produce
// from "nan", fails both comparisons and is rejected.
bool ParseDouble(const std::string& text, double min, double max, double* value) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end || !(v >= min && v <= max)) return false;
  *value = v;
  return true;
}

// Used to decide whether the argument after --pace is its optional baud rate: "--pace 9600" takes
// it, "--pace --line ..." does not.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "BAUD,DATABITS,PARITY,STOPBITS", parity as N/O/E/M/S or 0..4.
bool ParseLine(const std::string& text, FactoryLine* line) {
  // Splits on every comma. The last piece is taken when find returns npos, because substr with
  // npos - start runs to the end. A trailing comma gives an empty fifth part and fails the count
  // below.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 4) return false;
  FactoryLine l;
  // Fields are parsed into a local FactoryLine, so *line keeps its old value unless all four
  // fields are valid.
  if (!ParseInt(parts[0], 50, 4000000, &l.baud) || !ParseInt(parts[1], 5, 8, &l.dataBits) ||
      !ParseInt(parts[3], 1, 2, &l.stopBits)) {
    return false;
  }
  static const std::string kLetters = "NOEMS";
  const std::string& p = parts[2];
  // A single letter maps to its index in "NOEMS" and may be lower case, e.g. "e" gives 2. Any
  // other text must be the number 0..4 itself.
  if (p.size() == 1 && kLetters.find(static_cast<char>(std::toupper(p[0]))) != std::string::npos) {
    l.parity = static_cast<int>(kLetters.find(static_cast<char>(std::toupper(p[0]))));
  } else if (!ParseInt(p, 0, 4, &l.parity)) {
    return false;
  }
  *line = l;
  return true;
}

// Accepts either the size text or its index, so "752x480" and "1" both give size class 1.
bool ParseImageSize(const std::string& text, int* sizeClass) {
  static const char* kSizes[] = {"640x480", "752x480", "1280x1024"};
  for (int i = 0; i < 3; ++i) {
    if (text == kSizes[i] || text == std::to_string(i)) {
      *sizeClass = i;
      return true;
    }
  }
  return false;
}

}  // namespace

// The usage text, returned as one raw string so its layout is kept exactly.
std::string HelpText() {
  return R"(scanner-sim: a simulated barcode scanner for Velcon, velcon-cli and Burnwell.

Usage: scanner-sim [OPTIONS]

The first line on standard output is where the device can be opened: the pseudo-terminal's slave
device, or with --xpipe the socket path or the TCP address. A new line follows if the pty has to be
replaced after a hang-up without the privilege to hang up in place.

Transport:
  --link DIR/com<N>       also place a symbolic link to the pty there (for VELCON_COM_DIR);
                          removed on exit
  --xpipe PATH            serve the data-pipe socket at PATH instead of a pty (one host at a
                          time; the next is accepted after a disconnect); "default" is where
                          the programs look: XPIPE_ADDRESS when set, else the socket in a
                          folder of this user's only. The socket is readable and writable by its
                          owner alone
  --xpipe HOST:PORT       serve the data pipe on a loopback TCP port instead (port 0: any free
                          one; the first output line says which). A connection must first send
                          the token the simulator writes to xpipe-<port>.token in that private
                          folder (mode 0600; removed on exit), else it is closed
  --line B,D,P,S          the device's serial settings, e.g. 9600,8,N,1 (parity N/O/E/M/S or
                          0..4). The device then answers only when the host's baud rate and stop
                          bits match. A pseudo-terminal always carries 8 data bits and no parity,
                          so data bits and parity cannot be checked there; they are still
                          reported by the device and used for --pace. An interface batch that
                          changes the baud rate moves the device to the new rate.
                          Without --line the device answers at any setting.
  --pace [BAUD]           send at the line rate: the host's baud rate, or BAUD when given
                          (10 bits a byte with 8N1; parity and a second stop bit add one each);
                          the data pipe has no line rate, so there only --pace BAUD paces
  --exit-on-stdin-eof     end when standard input is closed

Device:
  --state FILE            keep the configuration (and the user default) in FILE across runs;
                          written atomically after every change
  --dump-state            print the configuration state (as in the state file) and exit
  --record FILE           append every complete message received, one a line: printable text
                          as it is, anything else as hex byte pairs; refused messages end in a
                          bracketed note such as " [nak: ...]"
  --firmware TEXT         firmware version text answered to the "G" query
  --serial-number TEXT    --esn TEXT    --date TEXT    manufacturing data (at most 20 bytes)
  --image-size SIZE       sensor size: 640x480 (default), 752x480 or 1280x1024
  --image-cut N           send only the first N bytes of each picture (an upload cut off)
  --image-blur SIGMA      pictures out of focus: a Gaussian blur of SIGMA sensor pixels (0..20)
  --image-light PERCENT   exposure: every grey level times PERCENT/100, clipped (1..1000;
                          below 100 dark and flat, above 100 washed out)

Pictures: the request 7E <any type> 00 03 '5' <shift> 00 <checksum> is answered by
(W >> shift) x (H >> shift) grey bytes, rows top first. Pixel (x, y) is the sensor pixel
(x << shift, y << shift): inside the band of rows H*3/8 .. H*5/8-1 and columns W/8 .. W-W/8-1 a
paper label (level 232) carrying the --scan-data barcode in ink (level 24): Code 128 for the
linear symbologies; QR Code, Data Matrix, PDF417 or Aztec for those (QR Code for the other 2D
ones); elsewhere (X*255/W + Y*255/H) / 2. Blur and light apply to the whole picture. The byte
0x27 from the host during an upload stops it.

Scans:
  --scan-every MS         scan the --scan-data barcode every MS milliseconds
  --scan-data SYM:DATA    what --scan-every scans (default CODE128:VELCON-SIM-0001)
                          Scans carry the prefixes, suffix and terminators configured on the
                          device; a disabled symbology is not decoded (nothing is sent)
  --control PATH          unix stream socket accepting command lines (see below); standard
                          input accepts the same lines

Control lines (one answer line each, "ok" or "error ..."):
  scan SYMBOLOGY DATA       one scan; DATA is the rest of the line
  burst SYMBOLOGY D1 D2 ..  several scans sent back to back in one write
  scanhex SYMBOLOGY HEX     one scan whose data is given in hex (for bytes such as 00)
  raw HEX                   bytes sent as they are
  fault VALUE               as --fault; "fault none" clears every fault
  hangup                    drop the host now
  dump-state                the configuration state lines, then "ok"
Symbologies: CODE128 UCCEAN128 EAN8 EAN13 UPCE UPCA ITF ITF14 ITF6 CODE39 CODABAR CODE93
CODEZ ISBN INDUSTRIAL25 STANDARD25 PLESSEY CODE11 MSI COMPOSITE RSS PDF417 QR AZTEC
DATAMATRIX MAXICODE CSCODE USERSCODE (any case; '-' and '_' ignored).

Faults (repeatable):
  --fault silent          answer nothing
  --fault garbage         replace every answer by meaningless bytes of the same length
  --fault truncate        send only the first half of every answer
  --fault corrupt         invert the last byte of every answer
  --fault nak             refuse every set batch and framed set with NAK (nothing applied)
  --fault hangup:N        drop the connection once N bytes have been sent (once)
  --fault delay:MS        hold every answer back for MS milliseconds
  --fault stray:QUERY     send five stray bytes before the answer to QUERY (e.g. stray:A02)
  --fault overlong:QUERY  answer QUERY with a frame announcing LEN 513 (and 513 bytes of body)
  --fault mute:QUERY      leave QUERY unanswered
  --fault forget:DIGITS   acknowledge setting codes beginning with DIGITS but store nothing

  --help                  this text
)";
}

bool ParseOptions(const std::vector<std::string>& args, SimOptions* o, std::string* error) {
  // Options are applied in order, so a repeated option such as --state keeps its last value.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    const auto eq = name.find('=');
    // Only arguments beginning with "--" are split at '=': "--state=f" becomes name "--state" with
    // value "f", while "-h" is never split.
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    // Takes the value from the next argument when none came after '='. It advances i, so the loop
    // then skips that argument.
    auto need = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        *error = name + " needs a value";
        return false;
      }
      value = args[++i];
      hasValue = true;
      return true;
    };
    auto bad = [&](const std::string& what) {
      *error = "bad value for " + name + ": \"" + value + "\" (" + what + ")";
      return false;
    };
    if (name == "--help" || name == "-h") {
      o->help = true;
    } else if (name == "--exit-on-stdin-eof") {
      o->exitOnStdinEof = true;
    } else if (name == "--dump-state") {
      o->dumpState = true;
    } else if (name == "--pace") {
      o->pace = true;
      // --pace has an optional value. Only an all-digit next argument is taken, or a value given
      // with "=". Without either, paceBaud stays 0, the host's own rate.
      if (!hasValue && i + 1 < args.size() && AllDigits(args[i + 1])) {
        value = args[++i];
        hasValue = true;
      }
      if (hasValue && !ParseInt(value, 50, 4000000, &o->paceBaud)) return bad("a baud rate");
    } else if (name == "--link") {
      if (!need()) return false;
      o->linkPath = value;
    } else if (name == "--xpipe") {
      if (!need()) return false;
      o->xpipePath = value;
    } else if (name == "--state") {
      if (!need()) return false;
      o->statePath = value;
    } else if (name == "--record") {
      if (!need()) return false;
      o->recordPath = value;
    } else if (name == "--control") {
      if (!need()) return false;
      o->controlPath = value;
    } else if (name == "--line") {
      if (!need()) return false;
      // checkLine is set only after the text parses, so a bad --line leaves the device answering
      // at any setting.
      if (!ParseLine(value, &o->line)) return bad("expected BAUD,DATABITS,PARITY,STOPBITS");
      o->checkLine = true;
    } else if (name == "--fault") {
      if (!need()) return false;
      std::string why;
      // Each --fault is passed to ApplyFaultOption with the same o->faults, and its reason text
      // becomes part of the error.
      if (!ApplyFaultOption(value, &o->faults, &why)) return bad(why);
    } else if (name == "--scan-every") {
      if (!need()) return false;
      if (!ParseInt(value, 1, 86400000, &o->scanEveryMs)) return bad("milliseconds");
    } else if (name == "--scan-data") {
      if (!need()) return false;
      // Splits at the first colon, so the data may itself hold colons: "CODE128:A:B" gives
      // symbology "CODE128" and data "A:B". An empty symbology, from a leading colon, is refused;
      // empty data is allowed.
      const auto colon = value.find(':');
      if (colon == std::string::npos || colon == 0) return bad("expected SYMBOLOGY:DATA");
      o->scanSymbology = value.substr(0, colon);
      if (!FindSymbology(o->scanSymbology)) return bad("unknown symbology; see --help");
      o->scanData = value.substr(colon + 1);
    } else if (name == "--firmware") {
      if (!need()) return false;
      if (value.size() > 511) return bad("at most 511 bytes");
      o->identity.firmwareVersion = value;
    } else if (name == "--serial-number" || name == "--esn" || name == "--date") {
      if (!need()) return false;
      if (value.size() > 20) return bad("at most 20 bytes");
      (name == "--esn"    ? o->identity.esn
       : name == "--date" ? o->identity.manufactureDate
                          : o->identity.serialNumber) = value;
    } else if (name == "--image-cut") {
      if (!need()) return false;
      int cut = 0;
      // Parsed as an int up to 2^30 and then stored in the long field. Without this option the
      // field keeps its default of -1.
      if (!ParseInt(value, 0, 1 << 30, &cut)) return bad("a byte count");
      o->imageCut = cut;
    } else if (name == "--image-blur") {
      if (!need()) return false;
      if (!ParseDouble(value, 0.0, 20.0, &o->imageBlur)) return bad("a sigma from 0 to 20");
    } else if (name == "--image-light") {
      if (!need()) return false;
      if (!ParseInt(value, 1, 1000, &o->imageLight)) return bad("a percentage from 1 to 1000");
    } else if (name == "--image-size") {
      if (!need()) return false;
      if (!ParseImageSize(value, &o->identity.imageSizeClass)) {
        return bad("640x480, 752x480 or 1280x1024");
      }
    } else {
      // An unknown name goes to the boot module. If the module says it takes a value and none came
      // with "=", the next argument is consumed first. An empty reason from ParseOption is
      // reported as an unknown option.
      if (!hasValue && boot::OptionTakesValue(name) && !need()) return false;
      std::string why;
      if (!boot::ParseOption(name, value, &why)) {
        *error = why.empty() ? "unknown option " + args[i] + " (see --help)" : why;
        return false;
      }
    }
  }
  // Checked after the loop, so the two options conflict in either order.
  if (!o->linkPath.empty() && !o->xpipePath.empty()) {
    *error = "--link needs a pseudo-terminal; it cannot be combined with --xpipe";
    return false;
  }
  return true;
}

}  // namespace sim
