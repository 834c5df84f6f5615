#pragma once

#include <string>
#include <vector>

namespace platform {

// The argument vector exec and posix_spawn take: the program, its arguments, a null pointer. The
// pointers are into the strings given, which must outlive it.
inline std::vector<char*> ArgvOf(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace platform
