/*
 * Keeps the boot module's command-line settings in one process-wide BootOptions and turns the
 * chosen engine into a device wrapper. A caller asks OptionTakesValue whether a name needs a
 * value, then hands each name and value to ParseOption. ParseOption claims only this module's
 * names, and reports a bad value through *error while still returning true, so the caller knows
 * the option was recognised. WrapDevice reads the settled options, so it has to run after parsing.
 * The boot classes read the same Options() object at run time, and the power-cut code writes
 * powerCutDone back into it.
 */
#include "sim/boot/boot_module.h"

#include <cstdlib>
#include <filesystem>

#include "sim/boot/boot_device.h"
#include "sim/boot/boot_options.h"
#include "sim/boot/engine_profiles.h"

namespace sim::boot {

BootOptions& Options() {
  // A function-local static, built on first use and shared by every caller.
  static BootOptions options;
  return options;
}

namespace {

bool ParseFault(const std::string& value, std::string* error) {
  BootOptions& o = Options();
  struct Name {
    const char* text;
    BootFault fault;
  };
  static constexpr Name kNames[] = {
      {"unexpected", BootFault::kUnexpected}, {"silent", BootFault::kSilent},
      {"hangup", BootFault::kHangUp},         {"refuse", BootFault::kRefuse},
      {"bang-first", BootFault::kBangFirst},  {"stay-app", BootFault::kStayApp},
  };
  // A prefix test: rfind from position 0 only matches at the start.
  if (value.rfind("reject:", 0) == 0) {
    char* end = nullptr;
    const long n = std::strtol(value.c_str() + 7, &end, 10);
    // Requires digits right after the colon, nothing after them, and 1 to 1000: "reject:3" sets 3,
    // while "reject:", "reject:3x" and "reject:0" fail.
    if (end == value.c_str() + 7 || *end != '\0' || n < 1 || n > 1000) {
      *error = "--boot-fault reject:N needs N from 1 to 1000";
      return false;
    }
    o.fault = BootFault::kReject;
    o.faultCount = static_cast<int>(n);
    return true;
  }
  // Names must match exactly.
  for (const auto& n : kNames) {
    if (value == n.text) {
      o.fault = n.fault;
      return true;
    }
  }
  *error = "--boot-fault: unknown fault \"" + value + "\"";
  return false;
}

}  // namespace

bool OptionTakesValue(const std::string& name) {
  // --boot-stays and --boot-pace are flags and take no value.
  return name == "--engine" || name == "--boot-fault" || name == "--boot-out" ||
         name == "--boot-type" || name == "--boot-start" || name == "--power-cut-at";
}

bool ParseOption(const std::string& name, const std::string& value, std::string* error) {
  BootOptions& o = Options();
  if (name == "--engine") {
    // An unknown engine leaves o.engine as it was.
    if (FindEngine(value) == nullptr) {
      *error = "--engine: unknown engine \"" + value + "\" (known: " + EngineNames() + ")";
      return true;
    }
    o.engine = value;
    return true;
  }
  if (name == "--boot-fault") {
    // The result is ignored: a bad fault is reported only through *error and leaves the previous
    // fault in place.
    ParseFault(value, error);
    return true;
  }
  if (name == "--boot-out") {
    std::error_code ec;
    // The folder is stored whether or not it exists.
    if (!std::filesystem::is_directory(value, ec)) *error = "--boot-out: no folder " + value;
    o.outDir = value;
    return true;
  }
  if (name == "--boot-type") {
    // Text that is not a number reads as 0, the unknown boot loader.
    const int type = std::atoi(value.c_str());
    if (type != 0 && type != 1 && type != 2 && type != 3 && type != 4 && type != 20) {
      *error = "--boot-type: 0 (unknown), 1, 2, 3, 4 or 20";
    }
    o.bootType = type;
    return true;
  }
  if (name == "--boot-start") {
    if (value != "app" && value != "boot") *error = "--boot-start: app or boot";
    // Any value other than "boot" means the application.
    o.startInBoot = value == "boot";
    return true;
  }
  if (name == "--power-cut-at") {
    char* end = nullptr;
    const long percent = std::strtol(value.c_str(), &end, 10);
    // strtol gives 0 for empty text, so the empty case is tested on its own.
    if (value.empty() || *end != '\0' || percent < 0 || percent > 99)
      *error = "--power-cut-at: a percentage from 0 to 99";
    o.powerCutAt = static_cast<int>(percent);
    return true;
  }
  if (name == "--boot-stays") {
    o.bootStays = true;
    return true;
  }
  if (name == "--boot-pace") {
    o.pace = true;
    return true;
  }
  // False tells the caller the name is not one of this module's.
  return false;
}

std::string OptionsHelp() {
  return "\nBoot loaders (firmware upgrades):\n"
         "  --engine NAME        play this scan engine (" +
         EngineNames() +
         "):\n"
         "                       its device information, \"~upDate~\" and \"~UpgradeV1.0~\",\n"
         "                       and its boot loader (loader or packet upgrade, and bulk)\n"
         "  --boot-out DIR       write every received loader and part to DIR/loader-N.bin,\n"
         "                       DIR/part-N.bin (with DIR/part-N.info)\n"
         "  --boot-type N        packet boot loader: 1, 2, 3, 4, 20, or 0 for an unknown one\n"
         "  --boot-start app|boot  start in the application (default) or in the boot loader\n"
         "  --boot-pace          answer frames only after their bytes took their time at the\n"
         "                       host's baud rate (for benchmarks, with --pace)\n"
         "  --power-cut-at P     the power fails once P % into a part's transfer: the line drops,\n"
         "                       the device restarts into its boot loader and stays there until\n"
         "                       a part is completely received\n"
         "  --boot-stays         the application never comes back after an upgrade\n"
         "  --boot-fault F       reject:N (first frame rejected N times), unexpected, silent,\n"
         "                       hangup (at the first frame), refuse (a parameter or stage),\n"
         "                       bang-first ('!' before '<'), stay-app (never enters the loader)\n";
}

std::unique_ptr<ByteHandler> WrapDevice(std::unique_ptr<ByteHandler> app) {
  const EngineProfile* engine = FindEngine(Options().engine);
  // With no engine chosen, or an unknown one, the application device is returned as it is.
  if (engine == nullptr) return app;
  // The profile comes from the static engine table, so the reference BootDevice keeps stays valid.
  return std::make_unique<BootDevice>(*engine, std::move(app));
}

}  // namespace sim::boot
