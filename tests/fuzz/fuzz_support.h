#pragma once

// What the harnesses share: a check that stops the run with a message (a broken property is a
// finding like a crash), and a scratch folder private to the fuzzing process.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"

#define FUZZ_CHECK(cond, what)                                                              \
  do {                                                                                      \
    if (!(cond)) {                                                                          \
      std::fprintf(stderr, "property broken at %s:%d: %s (%s)\n", __FILE__, __LINE__, what, \
                   #cond);                                                                  \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

namespace fuzz {

// A file inside the process's private folder (removed when the process ends normally).
inline std::string ScratchPath(const std::string& name) {
  static const bool cleanup = [] { return std::atexit(platform::RemovePrivateTempDir) == 0; }();
  (void)cleanup;
  return platform::PrivateTempDir() + "/" + name;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fuzz
