#pragma once

// The user's language, as the C library would choose it for messages.
namespace platform {

// The first set one of LC_ALL, LC_MESSAGES and LANG decides. Simplified Chinese is "zh_CN" with
// any codeset or modifier ("zh_CN.UTF-8", "zh_CN@x"), nothing else.
bool IsSimplifiedChinese(const char* lcAll, const char* lcMessages, const char* lang);
// That rule applied to this process's environment, and whether any of the three is set.
bool EnvironmentLanguageIsChinese();
bool LanguageChosenByEnvironment();
// The user's language: the environment on Linux; on Windows the environment when one of the
// three is set, else the user's locale (zh-CN).
bool UserLanguageIsChinese();

}  // namespace platform
