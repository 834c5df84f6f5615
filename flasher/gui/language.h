#pragma once

// Burnwell speaks Chinese when the user's language is Simplified Chinese, English otherwise.
#include "platform/language.h"

namespace flasher::gui {

using platform::IsSimplifiedChinese;
using platform::UserLanguageIsChinese;

}  // namespace flasher::gui
