/*
 * Reads a configuration from disk and tells the two kinds apart by content. Bytes that begin with
 * the version tag are taken as the fixed-size image, which is checked by applying it to a
 * throwaway store. Anything else is parsed as profile text. ApplyConfigSource then copies only the
 * profile-settable rows into the caller's store, so an image and a profile change the same set of
 * settings.
 */
#include "params/config_source.h"

#include <cstring>
#include <string_view>

#include "params/config_file.h"
#include "params/messages.h"
#include "platform/files.h"

namespace params {
namespace {

// A profile of every setting is some 10 kB; anything far larger is neither kind.
constexpr size_t kReadLimit = 1024 * 1024;

// This is only a prefix test. A file shorter than the tag, or one with other leading bytes, takes
// the profile path, so its failure is reported with a line number.
bool BeginsWithTag(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= kConfigFileTagSize &&
         std::memcmp(bytes.data(), kConfigFileTag, kConfigFileTagSize) == 0;
}

}  // namespace

SourceResult ReadConfigSource(const std::string& path, ConfigSource* source) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!platform::ReadWholeFile(path, &bytes, &error, kReadLimit))
    return {false, 0, std::string(msg::kFileNotRead) + error};
  ConfigSource parsed;
  if (BeginsWithTag(bytes)) {
    ParameterStore scratch;
    const FileResult check = ApplyConfigImage(bytes, scratch);
    if (!check.ok) return {false, 0, check.message};
    parsed.isImage = true;
    parsed.image = std::move(bytes);
  } else {
    ProfileError bad;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A binary file without the tag fails here, for example on a line that holds a NUL or has no
    // '='.
    if (!ParseProfile(text, &parsed.entries, &bad))
      return {false, bad.line, "line " + std::to_string(bad.line) + ": " + bad.reason};
  }
  *source = std::move(parsed);
  // *source is written only after a successful parse, so a failed read leaves the caller's source
  // as it was.
  return {true, 0, {}};
}

void ApplyConfigSource(const ConfigSource& source, ParameterStore& store) {
  if (!source.isImage) {
    ApplyProfile(source.entries, store);
    return;
  }
  ParameterStore file;
  ApplyConfigImage(source.image, file);
  // The image goes into a fresh store and only ProfileSettings rows are copied across. Interface,
  // factory-data and unreported rows of `store` keep their values, and texts go through SetText so
  // their length slots follow.
  for (const ParamDef* def : ProfileSettings()) {
    if (def->kind == Kind::Text)
      store.SetText(*def, file.GetText(*def));
    else
      store.Set(*def, file.Get(*def));
  }
}

}  // namespace params
