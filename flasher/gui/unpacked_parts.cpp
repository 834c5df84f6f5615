/*
 * Builds a kit record listing all four part types, and names the preview folder by appending
 * "Preview" to a non-empty unpack folder.
 */
#include "flasher/gui/unpacked_parts.h"

namespace flasher::gui {

KitTrailer AllPartsTrailer() {
  KitTrailer all;
  const char* types[kKitMaxEntries] = {"boot", "kern", "appl", "flah"};
  for (int i = 0; i < kKitMaxEntries; ++i) all.SetEntry(i, types[i], 1);
  return all;
}

std::string PreviewDirFor(const std::string& unpackDir) {
  return unpackDir.empty() ? std::string{} : unpackDir + "Preview";
}

}  // namespace flasher::gui
