// The private folder on Windows: xpipe in the user's local application data, which the system
// keeps to the user (and administrators). Paths are UTF-8 here and UTF-16 at every system call.
#include <shlobj.h>
#include <windows.h>

#include "xpipe/xpipe_folder.h"
#include "xpipe/xpipe_op.h"

namespace xpipe {
namespace {

std::wstring Wide(const std::string& utf8) {
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8(const wchar_t* wide) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string utf8(static_cast<size_t>(n - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace

std::string DefaultPrivateFolder() {
  wchar_t* local = nullptr;
  std::string folder;
  if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local) == S_OK)
    folder = Utf8(local) + "\\xpipe";
  ::CoTaskMemFree(local);
  return folder;
}

std::string PreparePrivateFolder(std::string* folder) {
  *folder = DefaultPrivateFolder();
  if (folder->empty()) return "the data-pipe folder: the user has no local application data";
  if (!::CreateDirectoryW(Wide(*folder).c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS)
    return "cannot create the data-pipe folder " + *folder;
  return {};
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

std::string ReadPrivateFile(const std::string& path, std::string* text) {
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "cannot read the data-pipe token " + path + " (is the server running as you?): refused";
  char buffer[128];
  DWORD n = 0;
  const BOOL read = ::ReadFile(file, buffer, sizeof buffer, &n, nullptr);
  ::CloseHandle(file);
  if (!read) return "cannot read the data-pipe token " + path + ": refused";
  text->assign(buffer, n);
  const size_t end = text->find_first_of("\r\n");
  if (end != std::string::npos) text->erase(end);
  return {};
}

std::string DefaultTcpAddress() {
  return XPIPE_DEFAULT_WINDOWS_ADDRESS;
}

}  // namespace xpipe
