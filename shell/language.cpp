/*
 * Sets up the interface language: a wxLocale for the system side, a wxTranslations catalogue for
 * the texts, and the core's Translate hook routed through that catalogue. The locale stays in
 * g_locale and the catalogue in the toolkit until StopLanguage drops both. The chosen index is
 * kept separately in g_language for code that asks for it. The settings-file calls read and
 * rewrite the language through the shared sysConf helpers.
 */
#include "shell/language.h"

#include <iostream>
#include <memory>
#include <set>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "common/translate.h"
#include "link/discovery/sys_conf.h"
#include "shell/app_info.h"

namespace shell {
namespace {

std::unique_ptr<wxLocale> g_locale;
int g_language = kEnglish;

// Any index other than kChinese, such as 5, maps to US English.
wxLanguage ToWxLanguage(int index) {
  return index == kChinese ? wxLANGUAGE_CHINESE_SIMPLIFIED : wxLANGUAGE_ENGLISH_US;
}

void AddLookupPrefix(const wxString& folder) {
  // Each folder is handed to the toolkit at most once per run, however often StartLanguage is
  // called; an empty folder is skipped.
  static std::set<wxString> added;
  if (folder.empty() || !added.insert(folder).second) return;
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
}

std::string TranslateThroughCatalogue(const std::string& english) {
  return wxGetTranslation(wxString::FromUTF8(english)).utf8_string();
}

}  // namespace

LanguageStatus StartLanguage(int index, const std::vector<wxString>& folders) {
  LanguageStatus status;
  const wxLanguage language = ToWxLanguage(index);
  // Any index other than kChinese is stored as kEnglish.
  g_language = index == kChinese ? kChinese : kEnglish;

  // The old locale goes first, so that it restores nothing over the new one.
  g_locale.reset();
  g_locale = std::make_unique<wxLocale>();
  {
    wxLogNull quiet;  // a missing system locale is reported below, never in a dialog
    // wxLOCALE_DONT_LOAD_DEFAULT keeps Init from loading the toolkit's own catalogue; the
    // program's catalogue is added below.
    status.localeSet = g_locale->Init(language, wxLOCALE_DONT_LOAD_DEFAULT);
  }
  if (!status.localeSet)
    std::cerr << "Velcon: warning: This language is not supported by the system." << std::endl;

  // The working directory is searched first, then each given folder in order.
  AddLookupPrefix(".");
  for (const wxString& folder : folders) AddLookupPrefix(folder);
  // wxTranslations::Set takes ownership of this object and deletes the one installed before.
  auto* translations = new wxTranslations;
  translations->SetLanguage(language);
  {
    wxLogNull quiet;
    // The second argument declares the source texts to be US English, so for English AddCatalog
    // succeeds without any file and the texts show as written.
    status.catalogueLoaded = translations->AddCatalog(kCatalogueName, wxLANGUAGE_ENGLISH_US);
  }
  wxTranslations::Set(translations);
  common::SetTranslator(&TranslateThroughCatalogue);
  if (index == kChinese && !status.catalogueLoaded)
    std::cerr << "Velcon: warning: no Chinese catalogue found, the texts stay English."
              << std::endl;
  return status;
}

void StopLanguage() {
  // The hook goes first, so no core text is translated through a catalogue that is being removed.
  common::SetTranslator(nullptr);
  wxTranslations::Set(nullptr);
  g_locale.reset();
}

int CurrentLanguage() {
  return g_language;
}
// Stores the index exactly as given, without the clamp to kChinese or kEnglish that StartLanguage
// applies.
void SetCurrentLanguage(int index) {
  g_language = index;
}

int LanguageFromSettingsFile() {
  return discovery::LanguageFromSysConf(discovery::ReadSysConfHead());
}

// The language line is rebuilt from the file's current head, so the connection fields it holds are
// kept.
bool WriteLanguageToSettingsFile(int index, std::string* error) {
  return discovery::WriteSysConf(discovery::LanguageLine(discovery::ReadSysConfHead(), index),
                                 error);
}

// Only the first argument counts: {"-k"} gives true, {"x", "-k"} gives false, and an empty list
// gives false.
bool FactoryDataRequested(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments.front() == kFactoryDataSwitch;
}

}  // namespace shell
