/*
 * Converts between the UTF-8 the programs keep and the UTF-16 that Windows calls take. It uses
 * those conversions to read the system's error text and environment variables as UTF-8. Each
 * conversion first asks Windows for the needed length, then converts into a buffer of exactly that
 * size. A failed length query gives an empty string.
 */
#include "platform/win32/wide.h"

#include <windows.h>

namespace platform::win32 {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // With no output buffer, this call only returns the count of UTF-16 units needed. The input
  // length is passed explicitly, so no terminator is counted or copied.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string narrow(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string Narrow(const wchar_t* utf16) {
  return utf16 == nullptr ? std::string{} : Narrow(std::wstring(utf16));
}

std::string ErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // FormatMessageW allocated the buffer itself, so it is released with LocalFree whether or not
  // any text came back.
  std::string result = n > 0 ? Narrow(std::wstring(text, n)) : std::string{};
  if (text != nullptr) ::LocalFree(text);
  // Trailing newlines, spaces and periods are stripped, so "Access is denied.\r\n" becomes "Access
  // is denied".
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                             result.back() == ' ' || result.back() == '.')) {
    result.pop_back();
  }
  // With no system text, code 12345 gives "error 12345".
  return result.empty() ? "error " + std::to_string(code) : result;
}

std::string EnvironmentValue(const wchar_t* name) {
  // With a zero-size buffer, the call returns the size needed including the terminator; 0 means
  // the variable is unset.
  const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(name, value.data(), n);
  // The second call returns the length without the terminator. A 5-character value gives n 6, got
  // 5 and a resize to 5. If got is not below n, the result is empty.
  value.resize(got < n ? got : 0);
  return Narrow(value);
}

}  // namespace platform::win32
