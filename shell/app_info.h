#pragma once

// The program's name and version as its windows show them.
namespace shell {

inline constexpr const char* kAppTitle = "Velcon 1.6.2";
inline constexpr const char* kCatalogueName = "Velcon";
inline constexpr const char* kFlasherName = "Burnwell";
// The start-up switch of factory-data mode.
inline constexpr const char* kFactoryDataSwitch = "-k";

}  // namespace shell
