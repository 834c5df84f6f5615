/*
 * Runs the simulator's single-threaded serving loop. Each turn reads the host's current line
 * settings, derives the output pacing rate and the mute from them, then polls standard input, the
 * transport's event and input descriptors and the control channel. After that it ticks the device,
 * fires any due periodic scan and pumps queued output to the transport. Device answers and
 * control-sent bytes go through a FaultSink into an OutputQueue. A host that leaves, a failed
 * write and a finished hang-up all end in HostChanged, which resets the queue, the transport's
 * unread input, the sink and the handler.
 */
#include "sim/serve_loop.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>

#include "platform/clock.h"
#include "sim/control_channel.h"
#include "sim/fault_sink.h"
#include "sim/output_queue.h"

namespace sim {
namespace {

// Longest poll wait, so OnTick and periodic scans still run roughly every 10 ms when nothing
// arrives.
constexpr int kTickMs = 10;
// Minimum wait after the queue drains before an idle host lets a pending hang-up happen.
constexpr uint64_t kHangUpSettleMs = 100;
// Maximum wait for the host to read the last bytes before the line is hung up anyway.
constexpr uint64_t kHangUpGraceMs = 1000;

// Steady-clock microseconds; also handed to the FaultSink as its clock.
uint64_t NowUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Bits on the wire per byte: start, data, parity, stop.
int BitsPerByte(const SimOptions& o, const LineState& line) {
  // Example: 8 data bits, no parity and 1 stop bit give 10 bits, so 9600 baud paces at 960 bytes
  // per second. A non-serial line counts one stop bit.
  return 1 + o.line.dataBits + (o.line.parity != 0 ? 1 : 0) + (line.serial ? line.stopBits : 1);
}

class Server {
 public:
  // sink_ takes the address of queue_ and of options' faults, so a "fault" control command changes
  // the live sink's behaviour.
  Server(HostTransport& transport, ByteHandler& handler, ScannerDevice& device, SimOptions& o)
      : transport_(transport),
        handler_(handler),
        device_(device),
        options_(o),
        sink_(&queue_, &o.faults, NowUs) {}

  int Run(const std::atomic<bool>& stop, const std::function<void()>& ready);

 private:
  void HostChanged();
  void PollOnce();
  void ExecuteControl(const std::string& line, std::string* reply);

  HostTransport& transport_;
  ByteHandler& handler_;
  ScannerDevice& device_;
  SimOptions& options_;
  OutputQueue queue_;
  FaultSink sink_;
  ControlChannel control_;
  LineState line_;
  bool stdinOpen_ = false;
  bool stdinClosed_ = false;
  std::string stdinPending_;
  uint64_t nextScanMs_ = 0;
  uint64_t hangUpSinceMs_ = 0;
};

// Drops queued output and unread input first, so nothing from the old session reaches the next
// host, then resets sink and device.
void Server::HostChanged() {
  queue_.Clear();
  transport_.DiscardUnread();
  sink_.OnReconnect();
  handler_.OnReconnect();
}

namespace {

// Spaces may appear anywhere; any other non-hex character, no digits or an odd digit count fail.
// "0d 0a" gives two bytes. On failure *bytes is left untouched.
bool ParseHex(const std::string& text, std::string* bytes) {
  std::string digits;
  for (char c : text) {
    if (c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits.push_back(c);
  }
  if (digits.empty() || digits.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    bytes->push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return true;
}

// Only ' ' separates words, and runs of spaces give no empty words; tabs stay inside words.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

constexpr const char* kControlHelp =
    "ok commands: scan SYMBOLOGY DATA | burst SYMBOLOGY DATA... | scanhex SYMBOLOGY HEX | "
    "raw HEX | fault VALUE | hangup | dump-state | help";

}  // namespace

// Splits into verb, first word after it (the symbology) and everything after that. Example: "scan
// code128 AB C" gives first "code128" and afterFirst "AB C".
void Server::ExecuteControl(const std::string& line, std::string* reply) {
  const auto space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  const auto restSpace = rest.find(' ');
  const std::string first = rest.substr(0, restSpace);
  const std::string afterFirst = restSpace == std::string::npos ? "" : rest.substr(restSpace + 1);
  std::string error;
  auto scan = [&](const std::vector<std::string>& data) {
    *reply = device_.Scan(first, data, sink_, &error) ? "ok" : "error " + error;
  };
  // An empty reply is neither printed nor sent back by the callers.
  if (verb.empty()) {
    *reply = "";
  } else if (verb == "scan") {
    // The data is the rest of the line, spaces included.
    if (first.empty() || restSpace == std::string::npos) {
      *reply = "error usage: scan SYMBOLOGY DATA";
    } else {
      scan({afterFirst});
    }
  } else if (verb == "burst") {
    // Each word becomes a separate barcode of the same burst.
    const auto data = Words(afterFirst);
    if (first.empty() || data.empty()) {
      *reply = "error usage: burst SYMBOLOGY DATA...";
    } else {
      scan(data);
    }
  } else if (verb == "scanhex") {
    std::string data;
    if (first.empty() || !ParseHex(afterFirst, &data)) {
      *reply = "error usage: scanhex SYMBOLOGY HEX";
    } else {
      scan({data});
    }
  } else if (verb == "raw") {
    std::string bytes;
    // The whole rest is hex here; the bytes skip the device's formatting and go straight into the
    // sink.
    if (!ParseHex(rest, &bytes)) {
      *reply = "error usage: raw HEX";
    } else {
      sink_.Send(bytes);
      *reply = "ok";
    }
  } else if (verb == "fault") {
    std::string why;
    *reply = ApplyFaultOption(rest, &options_.faults, &why) ? "ok" : "error " + why;
  } else if (verb == "hangup") {
    // Only marks the hang-up as pending; Run performs it once the queue has drained and the host
    // has read.
    sink_.HangUp();
    *reply = "ok";
  } else if (verb == "dump-state") {
    *reply = device_.State().Serialize() + "ok";
  } else if (verb == "help") {
    *reply = kControlHelp;
  } else {
    *reply = "error unknown command \"" + verb + "\"";
  }
}

// POLLOUT is asked for only when queued output is due now, so pacing waits do not wake poll in a
// busy loop.
void Server::PollOnce() {
  std::vector<pollfd> fds;
  const int inputFd = transport_.InputFd();
  const int eventFd = transport_.EventFd();
  const uint64_t nowUs = NowUs();
  const bool outputDue = !queue_.Empty() && queue_.WaitUs(nowUs) == 0;
  if (stdinOpen_) fds.push_back({STDIN_FILENO, POLLIN, 0});
  if (eventFd >= 0) fds.push_back({eventFd, POLLIN, 0});
  if (inputFd >= 0) {
    fds.push_back({inputFd, static_cast<short>(POLLIN | (outputDue ? POLLOUT : 0)), 0});
  }
  for (int fd : control_.Fds()) fds.push_back({fd, POLLIN, 0});

  int timeoutMs = kTickMs;
  if (!queue_.Empty() && !outputDue) {
    // Rounded up to whole milliseconds so poll does not return before the byte is due: 1500 us
    // waits 2 ms.
    const auto waitMs = static_cast<int>((queue_.WaitUs(nowUs) + 999) / 1000);
    if (waitMs < timeoutMs) timeoutMs = waitMs;
  }
  // A timed answer of the device model (a paced acknowledgement) goes out when it is due, not
  // at the next regular tick.
  if (const uint64_t due = handler_.NextDueMs(); due != 0) {
    const uint64_t nowMs = nowUs / 1000;
    // A deadline already passed makes poll return at once.
    const int dueMs = due <= nowMs ? 0 : static_cast<int>(due - nowMs);
    if (dueMs < timeoutMs) timeoutMs = dueMs;
  }
  if (::poll(fds.data(), fds.size(), timeoutMs) < 0) return;  // EINTR: a signal, look at stop

  for (const auto& p : fds) {
    if (!p.revents) continue;
    // End of file or a read error ends standard input; stdinClosed_ then ends Run's loop.
    if (p.fd == STDIN_FILENO && stdinOpen_) {
      char buf[1024];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) {
        stdinOpen_ = false;
        stdinClosed_ = true;
        continue;
      }
      stdinPending_.append(buf, static_cast<size_t>(n));
      // TakeLines hands over complete lines; an unfinished line stays in stdinPending_ for the
      // next read.
      for (const auto& line : TakeLines(&stdinPending_)) {
        std::string reply;
        ExecuteControl(line, &reply);
        if (!reply.empty()) std::printf("%s\n", reply.c_str());
      }
      std::fflush(stdout);
    } else if (p.fd == eventFd) {
      if (transport_.OnEventReady() != HostTransport::Event::kNone) HostChanged();
    } else if (p.fd == inputFd) {
      if (transport_.InputFd() != inputFd) continue;  // replaced by an event above
      std::vector<uint8_t> bytes;
      const auto event = transport_.ReadInput(&bytes);
      // The host sets its line up just before it writes; judge the bytes by the line as it is now.
      line_ = transport_.Line();
      // Bytes read while the line does not match are dropped and output is muted.
      sink_.SetMuted(!device_.AcceptsLine(line_));
      if (!bytes.empty() && device_.AcceptsLine(line_)) {
        handler_.OnBytes(bytes.data(), bytes.size(), line_, sink_);
      }
      // Handled after the bytes are delivered, so bytes read together with the departure still
      // reach the device.
      if (event == HostTransport::Event::kHostLeft) HostChanged();
    } else {
      // Any other ready descriptor belongs to the control channel; each reply goes to the
      // connection its line came from.
      std::vector<std::pair<int, std::string>> lines;
      control_.OnReady(p.fd, &lines);
      for (const auto& [fd, line] : lines) {
        std::string reply;
        ExecuteControl(line, &reply);
        if (!reply.empty()) control_.Reply(fd, reply);
      }
    }
  }
}

int Server::Run(const std::atomic<bool>& stop, const std::function<void()>& ready) {
  // Standard input is watched only when its end is to stop the program.
  stdinOpen_ = options_.exitOnStdinEof;
  if (!options_.controlPath.empty()) {
    std::string error;
    if (!control_.Start(options_.controlPath, &error)) {
      std::fprintf(stderr, "scanner-sim: %s\n", error.c_str());
      return 1;
    }
  }
  ready();
  // The first periodic scan comes one full interval after start.
  nextScanMs_ = platform::MonotonicMs() + static_cast<uint64_t>(options_.scanEveryMs);
  while (!stop.load() && !stdinClosed_) {
    // Refreshed every turn as well, so mute and pacing follow line changes even without incoming
    // bytes.
    line_ = transport_.Line();
    sink_.SetMuted(!device_.AcceptsLine(line_));
    // A rate of 0 leaves the queue unpaced; paceBaud, when set, overrides the host's baud rate.
    const int paceBaud = options_.paceBaud ? options_.paceBaud : line_.baud;
    queue_.SetRate(options_.pace && paceBaud > 0
                       ? static_cast<double>(paceBaud) / BitsPerByte(options_, line_)
                       : 0.0);
    PollOnce();
    transport_.OnTurn();

    const uint64_t nowMs = platform::MonotonicMs();
    handler_.OnTick(nowMs, line_, sink_);
    if (options_.scanEveryMs > 0 && nowMs >= nextScanMs_) {
      std::string error;
      if (!device_.Scan(options_.scanSymbology, {options_.scanData}, sink_, &error)) {
        std::fprintf(stderr, "scanner-sim: periodic scan: %s\n", error.c_str());
      }
      nextScanMs_ = nowMs + static_cast<uint64_t>(options_.scanEveryMs);
    }
    // A failed write is taken as the host having gone.
    const bool written = queue_.Pump(NowUs(), [this](const uint8_t* data, size_t count) {
      return transport_.Write(data, count);
    });
    if (!written) HostChanged();
    if (sink_.HangUpPending() && queue_.Empty()) {
      // What went out before the unplug reaches the host: the line stays up until the host has
      // read it (the pty passes bytes on asynchronously, so not before a short settling time),
      // but no longer than the grace time.
      if (hangUpSinceMs_ == 0) hangUpSinceMs_ = nowMs;
      // hangUpSinceMs_ marks when the queue first stood empty with the hang-up pending; 0 means
      // not yet waiting.
      const uint64_t waited = nowMs - hangUpSinceMs_;
      if ((waited >= kHangUpSettleMs && transport_.UnreadByHost() == 0) ||
          waited >= kHangUpGraceMs) {
        transport_.HangUp();
        HostChanged();
        hangUpSinceMs_ = 0;
      }
    }
  }
  control_.Stop();
  return 0;
}

}  // namespace

// The Server lives only for this call; its queue, sink and control channel end when serving stops.
int Serve(HostTransport& transport, ByteHandler& handler, ScannerDevice& device,
          SimOptions& options, const std::atomic<bool>& stop, const std::function<void()>& ready) {
  Server server(transport, handler, device, options);
  return server.Run(stop, ready);
}

}  // namespace sim
