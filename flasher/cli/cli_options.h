#pragma once

#include <string>
#include <vector>

namespace flasher::cli {

struct CliOptions {
  int port = -1;           // -1: not given; 0 the data pipe; the first of ports
  std::vector<int> ports;  // --port 3,4,5: several devices at once
  bool allPorts = false;   // --port all: every serial port where a device answers
  int baud = 115200;
  bool baudGiven = false;
  std::string product;
  std::string engine;
  bool kernel = false;
  bool bulkToSerial = false;
  int waitSeconds = 30;  // how long to wait for a device that does not answer
  bool verify = true;    // after flashing, wait for the application and check its engine
  int verifyWaitSeconds = 60;
  bool json = false;    // one JSON object per event
  std::string command;  // flash, info, probe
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
