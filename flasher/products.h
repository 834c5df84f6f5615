#pragma once

#include <string>
#include <vector>

// The product table, the engines inside the products and the engine families that pick the
// upgrade protocol.
namespace flasher {

struct Product {
  const char* name;
  const char* engine;
  bool mirror;
};

const std::vector<Product>& ProductTable();
// The product list as the Product combo shows it: bare engine names for the first twelve rows,
// then "NAME" padded with spaces, "(ENGINE)" or "(ENGINE,Mirror)".
std::vector<std::string> ProductListEntries();

// Engine name from a device-information text or a product-list entry; false when no rule applies.
bool EngineNameFromText(const std::string& text, std::string* engine);
// Index of the list entry for an engine name, or -1.
int ProductEntryForEngine(const std::string& engine, const std::vector<std::string>& entries);

enum EngineFamily : int {
  kFamilyRomLoader = 0,  // loader upgrade with "RomSST16.bin"
  kFamilySstLoader = 1,  // loader upgrade with "7312SST-D.bin"
  kFamilyBulk = 2,       // bulk upgrade on the pipe or a bridge, else loader "7312SST-D.bin"
  kFamilyPacket = 3,     // packet upgrade
};
int EngineFamilyOf(const std::string& engine);

}  // namespace flasher
