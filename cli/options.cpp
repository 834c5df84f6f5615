/*
 * Parses the options that come before the command name into GlobalOptions and leaves the command
 * and its arguments in rest. ParseGlobalOptions stops at the first argument that does not start
 * with "--". It uses TakeValue for flags that need a value and ParseInt, ParsePortList and
 * ParseLineFormat to check those values. After the command name, only --json is still picked out,
 * and --factory-data is handed to the command as its first argument. DescribeSettings turns the
 * settings back into readable text.
 */
#include "cli/options.h"

#include <cctype>
#include <cstdlib>

namespace cli {
namespace {

constexpr int kMinBaud = 50;
constexpr int kMaxBaud = 4000000;

// Advances *i onto the value, so the caller's loop goes past it. At the last argument it fails
// with "<flag> needs a value".
bool TakeValue(const std::vector<std::string>& argv, size_t* i, const std::string& flag,
               std::string* value, std::string* error) {
  if (*i + 1 >= argv.size()) {
    *error = flag + " needs a value";
    return false;
  }
  *value = argv[++*i];
  return true;
}

}  // namespace

bool ParseInt(const std::string& text, int min, int max, int* value) {
  // Text of more than ten characters is rejected before the loop, so n stays within long long; a
  // sign or space fails the digit check. For example "4000000" passes for --baud, while "4000001"
  // fails the range check.
  if (text.empty() || text.size() > 10) return false;
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < min || n > max) return false;
  *value = static_cast<int>(n);
  return true;
}

bool ParsePortList(const std::string& text, std::vector<int>* ports) {
  std::vector<int> list;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    int port = 0;
    // A length of npos takes the rest of the text. An empty item, as in "3,,4" or "3,", fails
    // ParseInt.
    const std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
    if (!ParseInt(item, 1, 256, &port)) return false;
    // One repeated port rejects the whole list, so "3,3" fails.
    for (int seen : list)
      if (seen == port) return false;
    list.push_back(port);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Text without a comma gives one port, which is rejected here.
  if (list.size() < 2) return false;
  *ports = std::move(list);
  return true;
}

bool ParseLineFormat(const std::string& text, devlink::SerialSettings* settings) {
  if (text.size() != 3) return false;
  // Digits are taken by subtraction; a non-digit gives a value outside 5..8 or 1..2 and fails the
  // range check below.
  const int dataBits = text[0] - '0';
  const char parityLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
  const int stopBits = text[2] - '0';
  if (dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2)) return false;
  // The parity code is the letter's index in kParityLetters. For example "7e2" upper-cases the
  // letter to 'E', index 2, giving 7 data bits, parity 2 and 2 stop bits. *settings changes only
  // when all three parts are valid.
  for (int code = 0; kParityLetters[code] != '\0'; ++code) {
    if (kParityLetters[code] == parityLetter) {
      settings->dataBits = dataBits;
      settings->parity = code;
      settings->stopBits = stopBits;
      return true;
    }
  }
  return false;
}

std::string DescribeSettings(const devlink::SerialSettings& s) {
  if (!s.useSerial) return "USB data pipe";
  std::string line = "COM" + std::to_string(s.port) + " " + std::to_string(s.baud) + " ";
  line += std::to_string(s.dataBits);
  // A parity code outside 0..4 shows as '?'. For example port 3, 9600, 8 bits, parity 0 and 1 stop
  // bit give "COM3 9600 8N1".
  line += (s.parity >= 0 && s.parity <= 4) ? kParityLetters[s.parity] : '?';
  line += std::to_string(s.stopBits);
  return line;
}

bool ParseGlobalOptions(const std::vector<std::string>& argv, GlobalOptions* options,
                        std::vector<std::string>* rest, std::string* error) {
  bool usb = false;
  bool factoryData = false;
  size_t i = 0;
  for (; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    std::string value;
    if (arg == "--port") {
      if (!TakeValue(argv, &i, arg, &value, error)) return false;
      // Each --port clears auto, all and the list, so the last --port given wins; a single number
      // is written into settings.port.
      options->portAuto = false;
      options->portAll = false;
      options->portList.clear();
      if (value == "auto") {
        options->portAuto = true;
      } else if (value == "all") {
        options->portAll = true;
      } else if (value.find(',') != std::string::npos) {
        if (!ParsePortList(value, &options->portList)) {
          *error =
              "--port takes a list of different COM numbers from 1 to 256, such as 3,4,7, "
              "not \"" +
              value + "\"";
          return false;
        }
      } else if (!ParseInt(value, 1, 256, &options->settings.port)) {
        *error =
            "--port takes a COM number from 1 to 256, a list such as 3,4,7, auto or all, not \"" +
            value + "\"";
        return false;
      }
      options->portGiven = true;
    } else if (arg == "--usb") {
      usb = true;
    } else if (arg == "--baud") {
      if (!TakeValue(argv, &i, arg, &value, error)) return false;
      if (!ParseInt(value, kMinBaud, kMaxBaud, &options->settings.baud)) {
        *error = "--baud takes a rate in bits per second, not \"" + value + "\"";
        return false;
      }
      options->baudGiven = true;
    } else if (arg == "--line") {
      if (!TakeValue(argv, &i, arg, &value, error)) return false;
      if (!ParseLineFormat(value, &options->settings)) {
        *error = "--line takes data bits, parity N/O/E/M/S and stop bits, e.g. 8N1, not \"" +
                 value + "\"";
        return false;
      }
      options->lineGiven = true;
    } else if (arg == "--json") {
      options->json = true;
    } else if (arg == "--factory-data") {
      factoryData = true;  // handed to the command, whose saves may then write it
    } else if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg.rfind("--", 0) == 0) {
      *error = "unknown option " + arg;
      return false;
    } else {
      // The first argument without a leading "--" is the command name; i stays on it for the loop
      // below.
      break;
    }
  }
  // Checked after the loop, so the order of --usb and --port does not matter.
  if (usb && options->portGiven) {
    *error = "--port and --usb exclude each other";
    return false;
  }
  if (usb) {
    options->settings.useSerial = 0;
    options->settings.useDataPipe = 1;
  }
  rest->clear();
  // After the command name, --json is removed wherever it appears and sets the option; every other
  // argument goes to the command unchanged.
  for (; i < argv.size(); ++i) {
    if (argv[i] == "--json") {
      options->json = true;
    } else {
      rest->push_back(argv[i]);
    }
  }
  // --factory-data is placed right after the command name, so the command sees it first; with no
  // command it is dropped.
  if (factoryData && !rest->empty()) rest->insert(rest->begin() + 1, "--factory-data");
  return true;
}

}  // namespace cli
