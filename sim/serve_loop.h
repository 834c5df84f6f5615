#pragma once

#include <atomic>
#include <functional>

#include "sim/byte_handler.h"
#include "sim/host_transport.h"
#include "sim/scanner_device.h"
#include "sim/sim_options.h"

namespace sim {

// Runs the device on the transport until stop becomes true (a signal) or, with
// --exit-on-stdin-eof, standard input closes. handler is the device as the host sees it (the
// application device, possibly wrapped by a boot loader); device is the application device
// itself, for scans and the line check. ready runs once everything listens (the control socket
// included), before the first byte is served. Returns the program's exit code.
int Serve(HostTransport& transport, ByteHandler& handler, ScannerDevice& device,
          SimOptions& options, const std::atomic<bool>& stop, const std::function<void()>& ready);

}  // namespace sim
