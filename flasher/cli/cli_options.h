#pragma once

#include <string>

namespace flasher::cli {

struct CliOptions {
  int port = -1;  // -1: not given; 0 the data pipe
  int baud = 115200;
  bool baudGiven = false;
  std::string product;
  std::string engine;
  bool kernel = false;
  bool bulkToSerial = false;
  int waitSeconds = 30;  // how long to wait for a device that does not answer
  std::string command;   // flash, info, probe
  std::string file;
  bool help = false;
};

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitUpgradeFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoDevice = 3;

bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error);
const char* UsageText();

}  // namespace flasher::cli
