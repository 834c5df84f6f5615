#pragma once

#include <string>

// Windows' own calls take UTF-16; the programs keep every text in UTF-8. These convert at the
// call. (Windows only.)
namespace platform::win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16);
// The system's text for an error code from GetLastError(), in UTF-8, without a trailing newline.
std::string ErrorText(unsigned long code);
// An environment variable as UTF-8; empty when unset.
std::string EnvironmentValue(const wchar_t* name);

}  // namespace platform::win32
