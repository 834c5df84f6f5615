#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

namespace shell {

enum LanguageIndex { kEnglish = 0, kChinese = 1 };

struct LanguageStatus {
  bool localeSet = false;        // the C library knows the language
  bool catalogueLoaded = false;  // the translations were found
};

// Sets the user-interface language: the system locale when it exists (a missing one is only a
// warning on standard error) and the catalogue "Velcon" from the working directory, then each
// of `folders`, in the per-language layout (<folder>/zh_CN/LC_MESSAGES/Velcon.mo). Installs the
// core's Translate hook. May be called again to switch (the tests do).
LanguageStatus StartLanguage(int index, const std::vector<wxString>& folders);

// Drops the locale and the catalogue (at the end of the run, before the toolkit goes).
void StopLanguage();

// The language of this run, as read at start-up or chosen since.
int CurrentLanguage();
void SetCurrentLanguage(int index);

// The language index "./sysConf.txt" holds.
int LanguageFromSettingsFile();
// Writes the language into "./sysConf.txt", keeping the connection fields. false, with the
// reason in *error, when the file cannot be written.
bool WriteLanguageToSettingsFile(int index, std::string* error);

// True for a command line whose first argument is exactly the factory-data switch.
bool FactoryDataRequested(const std::vector<std::string>& arguments);

}  // namespace shell
