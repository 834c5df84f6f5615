#include <windows.h>

#include <cwchar>

#include "platform/language.h"

namespace platform {

bool UserLanguageIsChinese() {
  // LANG and the like still decide when set, so that a test or a person can choose.
  if (LanguageChosenByEnvironment()) return EnvironmentLanguageIsChinese();
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return false;
  return std::wcscmp(name, L"zh-CN") == 0 || std::wcscmp(name, L"zh-Hans-CN") == 0;
}

}  // namespace platform
