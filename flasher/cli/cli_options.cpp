/*
 * Parses the command line into CliOptions in one pass, then checks the combination: a command of
 * flash, info or probe, a FILE for flash and info, a port for flash and probe, several ports only
 * for flash and probe, and not both --product and --engine. Numbers are decimal and range-checked;
 * the first error stops parsing and is written to *error. After --help no combination is checked.
 */
#include "flasher/cli/cli_options.h"

#include <cstdlib>

namespace flasher::cli {
namespace {

// Whole-string decimal parse: empty text, trailing characters or a value outside min..max fail and
// leave *value unchanged; e.g. "12x" fails, and "300" fails for 1..256.
bool ParseInt(const std::string& text, int min, int max, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < min || v > max) return false;
  *value = static_cast<int>(v);
  return true;
}

// Comma-separated COM numbers, each 1..256 and none repeated; an empty piece, as in "3,,4" or a
// trailing comma, fails. "all" leaves the list to be found by probing.
bool ParsePorts(const std::string& text, CliOptions* o) {
  o->ports.clear();
  o->allPorts = text == "all";
  if (o->allPorts) {
    o->port = 1;  // given; the ports are found later
    return true;
  }
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    int port = 0;
    // With no comma left, comma is npos and substr takes the rest of the text.
    if (!ParseInt(text.substr(start, comma - start), 1, 256, &port)) return false;
    for (int p : o->ports) {
      if (p == port) return false;
    }
    o->ports.push_back(port);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // ports holds at least one entry here, because the loop either pushed one or returned false;
  // port mirrors the first.
  o->port = o->ports.front();
  return true;
}

}  // namespace

const char* UsageText() {
  return "usage: burnwell-cli [--port N[,N...] | --port all | --usb] [--baud B]\n"
         "                    [--product NAME | --engine NAME] [--kernel] [--bulk-to-serial]\n"
         "                    [--wait SECONDS] [--verify-wait SECONDS | --no-verify] [--json]\n"
         "                    flash FILE\n"
         "       burnwell-cli [--product NAME | --engine NAME] info FILE\n"
         "       burnwell-cli [--port N[,N...] | --usb] [--json] probe\n"
         "\n"
         "  flash   check FILE against the engine and flash every part to the device\n"
         "  info    describe a firmware kit, or check a plain image against the engine\n"
         "  probe   find the device's baud rate and show its device information\n"
         "\n"
         "  --port N          COM port number (1..256)      --usb   the USB data pipe\n"
         "  --port 3,4,5      flash several devices at once, each with its own transfer log\n"
         "                    (UpgradeLog-COM<N>.log); --port all: every port that answers\n"
         "  --baud B          working baud rate (default 115200)\n"
         "  --product NAME    product from the product table (its engine is used)\n"
         "  --engine NAME     engine name, e.g. TK5182 (default: what the device reports)\n"
         "  --kernel          a plain image is a kernel (default: an application)\n"
         "  --bulk-to-serial  the serial port is a USB bridge\n"
         "  --wait SECONDS    give up when the device does not answer for this long\n"
         "                    (default 30; 0 waits until Ctrl-C)\n"
         "  --verify-wait S   after flashing, wait up to S seconds (default 60) for the device's\n"
         "                    application and check that it reports the engine flashed\n"
         "  --no-verify       do not wait for the device after flashing\n"
         "  --json            one JSON object per line and event (probe, part-start, progress,\n"
         "                    part-end, verify, result), each with its \"port\"\n"
         "\n"
         "A device left in its boot loader by an interrupted upgrade is recognised; flash then\n"
         "continues with the engine of the interrupted upgrade's record (or --engine/--product)\n"
         "and sends every part again.\n"
         "\n"
         "Exit codes: 0 done, 1 the upgrade failed, 2 usage or file error, 3 no device.\n";
}

bool ParseCliOptions(int argc, char** argv, CliOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves i past it; at the end of argv it
    // sets the error and fails.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o->help = true;
    } else if (arg == "--port") {
      // A missing value and a bad list both get this message, which replaces the one set by value.
      if (!value(&v) || !ParsePorts(v, o)) {
        *error = "--port needs COM numbers from 1 to 256 (3 or 3,4,5) or all";
        return false;
      }
    } else if (arg == "--usb") {
      // --usb selects the pipe as port 0 and overrides any earlier --port, including all; a later
      // --port overrides it in turn.
      o->port = 0;
      o->ports = {0};
      o->allPorts = false;
    } else if (arg == "--baud") {
      // baudGiven records that the rate came from the command line and was not the default.
      if (!value(&v) || !ParseInt(v, 120, 976000, &o->baud)) {
        *error = "--baud needs a rate from 120 to 976000";
        return false;
      }
      o->baudGiven = true;
    } else if (arg == "--product") {
      // value sets the error itself when the name is missing.
      if (!value(&o->product)) return false;
    } else if (arg == "--engine") {
      if (!value(&o->engine)) return false;
    } else if (arg == "--kernel") {
      o->kernel = true;
    } else if (arg == "--bulk-to-serial") {
      o->bulkToSerial = true;
    } else if (arg == "--wait") {
      if (!value(&v) || !ParseInt(v, 0, 86400, &o->waitSeconds)) {
        *error = "--wait needs a number of seconds";
        return false;
      }
    } else if (arg == "--verify-wait") {
      if (!value(&v) || !ParseInt(v, 1, 3600, &o->verifyWaitSeconds)) {
        *error = "--verify-wait needs a number of seconds";
        return false;
      }
    } else if (arg == "--no-verify") {
      o->verify = false;
    } else if (arg == "--json") {
      o->json = true;
    } else if (!arg.empty() && arg[0] == '-') {
      *error = "unknown option " + arg;
      return false;
    } else if (o->command.empty()) {
      // The first bare word is the command and the second the file; a third one is an error.
      o->command = arg;
    } else if (o->file.empty()) {
      o->file = arg;
    } else {
      *error = "unexpected argument " + arg;
      return false;
    }
  }
  if (o->help) return true;
  if (o->command != "flash" && o->command != "info" && o->command != "probe") {
    *error = o->command.empty() ? "no command given" : "unknown command " + o->command;
    return false;
  }
  if ((o->command == "flash" || o->command == "info") && o->file.empty()) {
    *error = o->command + " needs a FILE";
    return false;
  }
  // info alone needs no port.
  if (o->command != "info" && o->port < 0) {
    *error = o->command + " needs --port N or --usb";
    return false;
  }
  // --usb leaves a single entry in ports, so only --port all or a list of two or more counts as
  // several; of the three commands, this refuses only info.
  if ((o->allPorts || o->ports.size() > 1) && o->command != "flash" && o->command != "probe") {
    *error = "several ports only for flash and probe";
    return false;
  }
  // Both name an engine, so only one of them may be given.
  if (!o->product.empty() && !o->engine.empty()) {
    *error = "give --product or --engine, not both";
    return false;
  }
  return true;
}

}  // namespace flasher::cli
