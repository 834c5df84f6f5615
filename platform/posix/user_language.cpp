/*
 * Takes the user's language solely from the environment check.
 */
#include "platform/language.h"

namespace platform {

bool UserLanguageIsChinese() {
  return EnvironmentLanguageIsChinese();
}

}  // namespace platform
