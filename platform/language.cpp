/*
 * Decides whether the locale environment names simplified Chinese, using the first non-empty value
 * of LC_ALL, LC_MESSAGES and LANG.
 */
#include "platform/language.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {

bool IsSimplifiedChinese(const char* lcAll, const char* lcMessages, const char* lang) {
  const char* chosen = nullptr;
  // An empty value is skipped like an unset one, so an empty LC_ALL lets LC_MESSAGES decide.
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value != nullptr && *value != '\0') {
      chosen = value;
      break;
    }
  }
  if (chosen == nullptr || std::strncmp(chosen, "zh_CN", 5) != 0) return false;
  // "zh_CN.UTF-8" and "zh_CN@x" match; "zh_CNX" and "zh_TW" do not.
  const char next = chosen[5];
  return next == '\0' || next == '.' || next == '@';
}

bool LanguageChosenByEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool EnvironmentLanguageIsChinese() {
  return IsSimplifiedChinese(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                             std::getenv("LANG"));
}

}  // namespace platform
