#pragma once

// Burnwell speaks Chinese when the user's language is Simplified Chinese, English otherwise.
namespace flasher::gui {

// The language of the messages category as the C library chooses it: the first set one of
// LC_ALL, LC_MESSAGES and LANG. Simplified Chinese is "zh_CN" with any codeset or modifier.
bool IsSimplifiedChinese(const char* lcAll, const char* lcMessages, const char* lang);
// The same for this process's environment.
bool UserLanguageIsChinese();

}  // namespace flasher::gui
