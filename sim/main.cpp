// scanner-sim: the simulated scanner on a pseudo-terminal or the data-pipe socket.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sim/boot/boot_module.h"
#include "sim/pty_transport.h"
#include "sim/scanner_device.h"
#include "sim/serve_loop.h"
#include "sim/sim_options.h"
#include "sim/socket_transport.h"
#include "sim/tcp_transport.h"
#include "xpipe/xpipe_op.h"

namespace {

// Only the signal handler writes this flag; Serve reads it to decide when to stop.
std::atomic<bool> g_stop{false};

void OnStopSignal(int) {
  g_stop.store(true);
}

void InstallSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // With SIGPIPE ignored, writing to a host that has gone returns an error the transport can
  // report, and the process is not ended.
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  sim::SimOptions options;
  std::string error;
  if (!sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "scanner-sim: %s\n", error.c_str());
    // Exit status 2 means the command line was wrong; status 1 below means the device or the
    // transport could not start.
    return 2;
  }
  if (options.help) {
    std::printf("%s%s", sim::HelpText().c_str(), sim::boot::OptionsHelp().c_str());
    return 0;
  }

  sim::DeviceConfig config;
  config.identity = options.identity;
  config.factoryLine = options.line;
  config.checkLine = options.checkLine;
  config.statePath = options.statePath;
  config.recordPath = options.recordPath;
  config.faults = &options.faults;
  config.imageCut = options.imageCut;
  config.picture = {options.scanSymbology, options.scanData, options.imageBlur, options.imageLight};
  auto device = std::make_unique<sim::ScannerDevice>(config);
  if (!device->Start(&error)) {
    std::fprintf(stderr, "scanner-sim: %s\n", error.c_str());
    return 1;
  }
  // The state is printed after Start, so it shows whatever Start did to the device state.
  if (options.dumpState) {
    std::printf("%s", device->State().Serialize().c_str());
    return 0;
  }
  // The reference is taken before the move because device is empty afterwards; Serve needs the
  // wrapped handler and the device itself.
  sim::ScannerDevice& app = *device;
  std::unique_ptr<sim::ByteHandler> handler = sim::boot::WrapDevice(std::move(device));

  std::unique_ptr<sim::HostTransport> transport;
  if (!options.xpipePath.empty()) {
    std::string path = options.xpipePath;
    if (path == "default") {
      // Where the programs look by default: the TCP address of XPIPE_ADDRESS when set, else the
      // socket in a folder of this user's only.
      const char* address = XPIPE_HAS(xpipe_address_ex) ? xpipe_address_ex() : nullptr;
      // A TCP address from the library takes precedence over its socket path; if neither is
      // available, the library's refusal text is printed when it gives one.
      const char* chosen = address                           ? address
                           : XPIPE_HAS(xpipe_socket_path_ex) ? xpipe_socket_path_ex()
                                                             : nullptr;
      if (chosen == nullptr) {
        const std::string why = XpipeRefusal();
        std::fprintf(stderr, "scanner-sim: %s\n",
                     why.empty() ? "the data-pipe library names no default socket" : why.c_str());
        return 1;
      }
      path = chosen;
    }
    // Both kinds of address serve the data pipe; without an xpipe path a pseudo-terminal is made
    // instead, linked at options.linkPath.
    if (sim::IsTcpAddress(path))
      transport = std::make_unique<sim::TcpTransport>(path);
    else
      transport = std::make_unique<sim::SocketTransport>(path);
  } else {
    transport = std::make_unique<sim::PtyTransport>(options.linkPath);
  }
  // The handlers are installed before Start, so a stop signal during start-up is recorded in
  // g_stop instead of ending the process at once.
  InstallSignals();
  if (!transport->Start(&error)) {
    std::fprintf(stderr, "scanner-sim: %s\n", error.c_str());
    return 1;
  }
  // The first output line tells a waiting test that the device can be opened.
  const int code = sim::Serve(*transport, *handler, app, options, g_stop, [&] {
    std::printf("%s\n", transport->Address().c_str());
    std::fflush(stdout);
  });
  // Stop runs after every return from Serve, and Serve's code becomes the exit status.
  transport->Stop();
  return code;
}
