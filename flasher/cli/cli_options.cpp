#include "flasher/cli/cli_options.h"

#include <cstdlib>

namespace flasher::cli {
namespace {

bool ParseInt(const std::string& text, int min, int max, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < min || v > max) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

const char* UsageText() {
  return "usage: burnwell-cli [--port N | --usb] [--baud B] [--product NAME | --engine NAME]\n"
         "                    [--kernel] [--bulk-to-serial] [--wait SECONDS] flash FILE\n"
         "       burnwell-cli [--product NAME | --engine NAME] info FILE\n"
         "       burnwell-cli [--port N | --usb] probe\n"
         "\n"
         "  flash   check FILE against the engine and flash every part to the device\n"
         "  info    describe a firmware kit, or check a plain image against the engine\n"
         "  probe   find the device's baud rate and show its device information\n"
         "\n"
         "  --port N          COM port number (1..256)      --usb   the USB data pipe\n"
         "  --baud B          working baud rate (default 115200)\n"
         "  --product NAME    product from the product table (its engine is used)\n"
         "  --engine NAME     engine name, e.g. TK5182 (default: what the device reports)\n"
         "  --kernel          a plain image is a kernel (default: an application)\n"
         "  --bulk-to-serial  the serial port is a USB bridge\n"
         "  --wait SECONDS    give up when the device does not answer for this long\n"
         "                    (default 30; 0 waits until Ctrl-C)\n"
         "\n"
         "Exit codes: 0 done, 1 the upgrade failed, 2 usage or file error, 3 no device.\n";
}

bool ParseCliOptions(int argc, char** argv, CliOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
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
      if (!value(&v) || !ParseInt(v, 1, 256, &o->port)) {
        *error = "--port needs a COM number from 1 to 256";
        return false;
      }
    } else if (arg == "--usb") {
      o->port = 0;
    } else if (arg == "--baud") {
      if (!value(&v) || !ParseInt(v, 120, 976000, &o->baud)) {
        *error = "--baud needs a rate from 120 to 976000";
        return false;
      }
      o->baudGiven = true;
    } else if (arg == "--product") {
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
    } else if (!arg.empty() && arg[0] == '-') {
      *error = "unknown option " + arg;
      return false;
    } else if (o->command.empty()) {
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
  if (o->command != "info" && o->port < 0) {
    *error = o->command + " needs --port N or --usb";
    return false;
  }
  if (!o->product.empty() && !o->engine.empty()) {
    *error = "give --product or --engine, not both";
    return false;
  }
  return true;
}

}  // namespace flasher::cli
