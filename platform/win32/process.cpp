#include "platform/process.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {
namespace {

// One argument quoted the way the C runtime's command-line parser splits it again.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote is escaped.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');  // before the closing quote
  out.push_back(L'"');
  return out;
}

}  // namespace

ChildProcess::~ChildProcess() {
  // A child still running is left to run; only our handle to it goes.
  if (handle_ != 0) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         int* errorCode) {
  const std::wstring wideProgram = win32::Widen(program);
  std::wstring commandLine = Quoted(wideProgram);
  for (const auto& a : args) commandLine += L" " + Quoted(win32::Widen(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(wideProgram.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &info)) {
    if (errorCode) *errorCode = static_cast<int>(::GetLastError());
    return false;
  }
  ::CloseHandle(info.hThread);
  if (handle_ != 0) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = reinterpret_cast<std::intptr_t>(info.hProcess);
  pid_ = static_cast<int>(info.dwProcessId);
  ended_ = false;
  exitCode_ = -1;
  if (errorCode) *errorCode = 0;
  return true;
}

bool ChildProcess::Wait(int timeoutMs) {
  if (handle_ == 0 || ended_) return true;
  const HANDLE process = reinterpret_cast<HANDLE>(handle_);
  if (::WaitForSingleObject(process, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs)) !=
      WAIT_OBJECT_0) {
    return false;
  }
  DWORD code = 0;
  exitCode_ = ::GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
  ended_ = true;
  return true;
}

void ChildProcess::Kill() {
  if (Running()) ::TerminateProcess(reinterpret_cast<HANDLE>(handle_), 1);
}

}  // namespace platform
