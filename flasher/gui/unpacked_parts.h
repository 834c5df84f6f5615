#pragma once

#include <string>

#include "flasher/firmware_kit.h"

// Which unpacked part files the windows clean away.
namespace flasher::gui {

// A record naming every part type a kit can hold, so that removing "its" files leaves nothing of
// any kit behind, whichever kits were parsed meanwhile.
KitTrailer AllPartsTrailer();

// The open dialog's own folder beside the main window's unpack folder.
std::string PreviewDirFor(const std::string& unpackDir);

}  // namespace flasher::gui
