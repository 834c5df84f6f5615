#include "platform/serial_device.h"

#include <windows.h>

#include <cwctype>

#include "platform/win32/wide.h"

namespace platform {
namespace {

// Driver queue sizes tried in turn; a driver that refuses one may take a smaller one.
constexpr DWORD kQueueSizes[] = {20480, 10240, 5120, 2560, 1280, 640};
// A write the driver has not taken within this time has failed (a stuck line, flow control).
constexpr DWORD kWriteLimitMs = 10000;

struct Event {
  HANDLE handle = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual reset, unsignalled
  ~Event() {
    if (handle != nullptr) ::CloseHandle(handle);
  }
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
};

// A named object that exists while one of our programs holds the port. Windows' drivers open a
// port only once anyway; Wine lets a pseudo-terminal behind a COM name be opened twice, and the
// marker keeps our programs from sharing a port there too.
HANDLE ClaimPort(const std::string& path) {
  std::wstring name = win32::Widen(path.substr(path.find_last_of('\\') + 1));
  for (auto& c : name) c = static_cast<wchar_t>(std::towupper(c));
  HANDLE claim = ::CreateEventW(nullptr, TRUE, FALSE, (L"Global\\velcon-port-" + name).c_str());
  if (claim != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(claim);
    return nullptr;
  }
  return claim;
}

}  // namespace

// The port, its two overlapped records, and the byte a wait took in: a wait reads one byte to
// learn that input has come, and the next Read hands it out first.
struct SerialDevice::Native {
  HANDLE claim = nullptr;
  HANDLE port = INVALID_HANDLE_VALUE;
  Event readEvent;
  Event writeEvent;
  OVERLAPPED writeRecord{};
  bool holding = false;
  uint8_t held = 0;
  bool hungUp = false;

  ~Native() {
    if (port != INVALID_HANDLE_VALUE) ::CloseHandle(port);
    if (claim != nullptr) ::CloseHandle(claim);
  }

  DWORD Queued() {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(port, &errors, &status)) {
      hungUp = true;
      return 0;
    }
    return status.cbInQue;
  }

  // Runs one overlapped transfer that the caller has just issued (started is the call's result)
  // to its end, waiting at most limitMs; a transfer still pending then is cancelled. The count
  // it moved, or -1 when it failed.
  long Finish(BOOL started, OVERLAPPED* record, DWORD limitMs) {
    if (!started && ::GetLastError() != ERROR_IO_PENDING) return -1;
    if (::WaitForSingleObject(record->hEvent, limitMs) != WAIT_OBJECT_0) {
      // The record and buffer must outlive the transfer, so the cancel is waited for; a byte
      // that came in between still counts.
      ::CancelIoEx(port, record);
    }
    DWORD moved = 0;
    if (::GetOverlappedResult(port, record, &moved, TRUE)) return static_cast<long>(moved);
    return ::GetLastError() == ERROR_OPERATION_ABORTED ? 0 : -1;
  }
};

SerialDevice::SerialDevice() = default;

SerialDevice::~SerialDevice() {
  Close();
}

bool SerialDevice::Open(const std::string& path, const LineSettings& line) {
  if (native_) return true;
  if (!IsValidLine(line)) return false;
  auto device = std::make_unique<Native>();
  device->claim = ClaimPort(path);
  if (device->claim == nullptr) return false;
  // No sharing: a port another program holds is refused, and nobody opens ours beside us.
  device->port =
      ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device->port == INVALID_HANDLE_VALUE) return false;
  if (device->readEvent.handle == nullptr || device->writeEvent.handle == nullptr) return false;

  // A read returns at once with what is queued; the waits keep their own time-outs.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = 10000;
  if (!::SetCommTimeouts(device->port, &timeouts)) return false;

  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(device->port, &dcb)) return false;
  dcb.BaudRate = static_cast<DWORD>(line.baud);
  dcb.ByteSize = static_cast<BYTE>(line.dataBits);
  dcb.Parity = static_cast<BYTE>(line.parity);  // the same codes: none, odd, even, mark, space
  dcb.StopBits = line.stopBits == 1 ? ONESTOPBIT : TWOSTOPBITS;
  dcb.fBinary = TRUE;
  dcb.fParity = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fNull = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fAbortOnError = FALSE;
  dcb.XonLim = 100;
  dcb.XoffLim = 100;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;

  bool queuesSet = false;
  for (DWORD size : kQueueSizes) {
    if (::SetupComm(device->port, size, size)) {
      queuesSet = true;
      break;
    }
  }
  if (!queuesSet || !::SetCommState(device->port, &dcb)) return false;
  ::PurgeComm(device->port, PURGE_RXCLEAR);
  native_ = std::move(device);
  return true;
}

void SerialDevice::Close() {
  native_.reset();
}

int SerialDevice::Read(uint8_t* buffer, int max) {
  if (!native_ || max <= 0) return 0;
  Native& d = *native_;
  int got = 0;
  if (d.holding) {
    buffer[got++] = d.held;
    d.holding = false;
  }
  const DWORD queued = got < max ? d.Queued() : 0;
  if (queued == 0) return got;
  const DWORD want =
      static_cast<DWORD>(max - got) < queued ? static_cast<DWORD>(max - got) : queued;
  OVERLAPPED record{};
  record.hEvent = d.readEvent.handle;
  ::ResetEvent(record.hEvent);
  const long n = d.Finish(::ReadFile(d.port, buffer + got, want, nullptr, &record), &record, 1000);
  if (n < 0) {
    d.hungUp = true;
    return got;
  }
  return got + static_cast<int>(n);
}

int SerialDevice::Write(const uint8_t* buffer, int count) {
  if (!native_ || count <= 0) return 0;
  Native& d = *native_;
  d.writeRecord.hEvent = d.writeEvent.handle;
  ::ResetEvent(d.writeRecord.hEvent);
  const long n =
      d.Finish(::WriteFile(d.port, buffer, static_cast<DWORD>(count), nullptr, &d.writeRecord),
               &d.writeRecord, kWriteLimitMs);
  if (n != count) return 0;
  d.writeRecord.Offset += static_cast<DWORD>(n);  // kept as the driver leaves it; unused
  return count;
}

SerialWait SerialDevice::Wait(int timeoutMs) {
  if (!native_) return SerialWait::kHangUp;
  Native& d = *native_;
  if (d.holding || d.Queued() > 0) return SerialWait::kInput;
  if (d.hungUp) return SerialWait::kHangUp;
  if (timeoutMs <= 0) return SerialWait::kTimeout;
  // A one-byte read blocks in the driver until input comes; the wait on its event carries the
  // time-out (the port's own read time-outs are not kept by every driver while nothing comes).
  OVERLAPPED record{};
  record.hEvent = d.readEvent.handle;
  ::ResetEvent(record.hEvent);
  const long n = d.Finish(::ReadFile(d.port, &d.held, 1, nullptr, &record), &record,
                          static_cast<DWORD>(timeoutMs));
  if (n < 0) {
    d.hungUp = true;
    return SerialWait::kHangUp;
  }
  if (n == 1) {
    d.holding = true;
    return SerialWait::kInput;
  }
  return d.Queued() > 0 ? SerialWait::kInput : SerialWait::kTimeout;
}

void SerialDevice::FlushInput() {
  if (!native_) return;
  native_->holding = false;
  ::PurgeComm(native_->port, PURGE_RXCLEAR);
}

LineSettings SerialDevice::ReadBack() const {
  LineSettings line{0, 0, 0, 0};
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!native_ || !::GetCommState(native_->port, &dcb)) return line;
  line.baud = static_cast<int>(dcb.BaudRate);
  line.dataBits = dcb.ByteSize;
  line.stopBits = dcb.StopBits == ONESTOPBIT ? 1 : 2;
  line.parity = dcb.Parity;
  return line;
}

}  // namespace platform
