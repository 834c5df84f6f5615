#pragma once

#include <string>

namespace common {

// Every text shown to a person passes through Translate; the English text is the key. The core
// has no catalogue of its own: the GUI installs one at start-up, until then texts stay English.
using TranslateFn = std::string (*)(const std::string& english);

void SetTranslator(TranslateFn fn);
std::string Translate(const std::string& english);

}  // namespace common

