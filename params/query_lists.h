#pragma once

// The queries of each read, in the order they are sent.

#include <string>
#include <vector>

namespace params {

std::vector<std::string> QueryList(int readSection, bool codeIdReload);

// The sections a full read walks: the general read, then the page reads of the reading-mode,
// 2D, OCR, prefix (code-ID table) and image pages.
std::vector<int> FullReadSections();

}  // namespace params
