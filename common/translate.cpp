/*
 * Keeps one process-wide translator pointer that is swapped atomically; Translate returns the
 * English text as it is while none is set.
 */
#include "common/translate.h"

#include <atomic>

namespace common {
namespace {
std::atomic<TranslateFn> g_translator{nullptr};
}

void SetTranslator(TranslateFn fn) { g_translator.store(fn); }

std::string Translate(const std::string& english) {
  TranslateFn fn = g_translator.load();
  return fn ? fn(english) : english;
}

}  // namespace common
