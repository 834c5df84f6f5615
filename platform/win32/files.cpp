/*
 * Replaces a file's content in one step: it writes a uniquely named temporary file beside the
 * target, flushes it to disk and renames it over the target, so a reader sees either the old
 * content or all of the new. It also reads a whole disk file up to a size limit. Failures come
 * back as the path followed by the system's error text.
 */
#include "platform/files.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/wide.h"

namespace platform {
namespace {

// The default code is read when Fail is called, so callers that made further system calls after
// the failure pass the saved code instead.
bool Fail(std::string* error, const std::string& what, DWORD code = ::GetLastError()) {
  if (error) *error = what + ": " + win32::ErrorText(code);
  return false;
}

// A temporary name beside path that no other writer (thread or process) picks at the same time.
std::wstring TemporaryName(const std::string& path) {
  // The process id keeps processes apart and the atomic counter keeps threads within one apart:
  // "data.bin" gets "data.bin.tmp-4120-0", then "data.bin.tmp-4120-1".
  static std::atomic<unsigned> counter{0};
  return win32::Widen(path + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-" +
                      std::to_string(counter++));
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* error) {
  const std::wstring temp = TemporaryName(path);
  HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(error, path);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  bool ok = true;
  DWORD code = 0;
  while (ok && done < size) {
    // WriteFile takes a DWORD count, so at most 2^30 bytes go per call; 3 GiB goes in three calls.
    const DWORD piece = static_cast<DWORD>(size - done > (1u << 30) ? (1u << 30) : size - done);
    DWORD written = 0;
    ok = ::WriteFile(file, bytes + done, piece, &written, nullptr) && written > 0;
    if (!ok) code = ::GetLastError();
    done += written;
  }
  // The data reaches the disk before the name points at it, as fsync does on Linux.
  if (ok && !::FlushFileBuffers(file)) {
    ok = false;
    code = ::GetLastError();
  }
  ::CloseHandle(file);
  if (ok && !::MoveFileExW(temp.c_str(), win32::Widen(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    code = ::GetLastError();
  }
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    // A write that reported success yet moved no bytes leaves no error code, so it is reported as
    // a full disk.
    return Fail(error, path, code == 0 ? ERROR_DISK_FULL : code);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error,
                   size_t maxBytes) {
  HANDLE file = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(error, path);
  LARGE_INTEGER size{};
  // Only disk files have a size to check; pipes, consoles and devices are refused.
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
    ::CloseHandle(file);
    return Fail(error, path, ERROR_INVALID_FUNCTION);
  }
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    ::CloseHandle(file);
    if (error) *error = path + ": file too large";
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, chunk, sizeof chunk, &n, nullptr)) {
      const DWORD code = ::GetLastError();
      ::CloseHandle(file);
      return Fail(error, path, code);
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
    // Writers may share the file while it is read, so it can grow past the size seen at the start,
    // and the limit is checked again.
    if (data.size() > maxBytes) {
      ::CloseHandle(file);
      if (error) *error = path + ": file too large";
      return false;
    }
  }
  ::CloseHandle(file);
  *out = std::move(data);
  return true;
}

}  // namespace platform
