/*
 * Holds the fixed product table and derives the product combo entries from it. It maps device
 * texts and list entries to engine names, and engine names back to list rows. It also picks the
 * upgrade family for an engine. ProductListEntries and ProductEntryForEngine must agree on the
 * entry format: the engine or its alias sits at the start of a bare row, and otherwise the product
 * name comes first, padded, followed by a parenthesised engine. The only shared data is the table,
 * built once on first use.
 */
#include "flasher/products.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace flasher {
namespace {

// The first twelve table rows are engines whose name equals their engine, so they are listed bare.
constexpr int kBareRows = 12;
// Width the product name is padded to before its "(ENGINE)" suffix.
constexpr int kNameColumn = 18;

// std::string::compare stops at the end of the text, so a marker cut off by the end never matches.
// Callers keep pos within the text, since compare throws when pos exceeds the size.
bool At(const std::string& text, size_t pos, const char* what) {
  return text.compare(pos, std::strlen(what), what) == 0;
}

bool DigitAt(const std::string& text, size_t pos) {
  return pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]));
}

}  // namespace

// Built once on the first call and then shared. ProductEntryForEngine returns the first matching
// entry, so row order decides ties.
const std::vector<Product>& ProductTable() {
  static const std::vector<Product> table = {
      {"TK5182", "TK5182", false},
      {"TK9347", "TK9347", false},
      {"TK4851", "TK4851", false},
      {"TK3705", "TK3705", false},
      {"TK3705(Tarn)", "TK3705(Tarn)", false},
      {"TK6029", "TK6029", false},
      {"TK6673", "TK6673", false},
      {"TK2596", "TK2596", false},
      {"TK8031", "TK8031", false},
      {"TK4468", "TK4468", false},
      {"TK7250", "TK7250", false},
      {"TK3914", "TK3914", false},
      {"JT410", "TK5182", false},
      {"JT655", "JT655", false},
      {"JT725X+", "TK5182", false},
      {"JT725X", "TK3705", false},
      {"JT725B", "TK4468", false},
      {"JT740B", "TK4468", false},
      {"JT740", "TK3914", false},
      {"JT768X+", "TK5182", true},
      {"JT768X", "TK3705", true},
      {"JT768", "TK4468", true},
      {"GA520X+", "TK5182", false},
      {"GA520X", "TK3705", false},
      {"GA520", "TK4468", false},
      {"GA437X+", "TK5182", false},
      {"GA437X", "TK3705", false},
      {"GA437", "TK4468", false},
      {"GA461X+/Gate-2D+", "TK5182", true},
      {"GA461X/Gate-2D", "TK3705", true},
      {"GA489X+", "TK5182", false},
      {"GA412X+", "TK5182", false},
      {"GA412X", "TK3705", false},
      {"GA412", "TK4468", false},
      {"GA455X+", "TK5182", true},
      {"GA455X(Tarn)", "TK3705(Tarn)", true},
      {"GA455X", "TK3705", true},
      {"GA455", "TK4468", true},
      {"LX8820", "TK3705", false},
  };
  return table;
}

// Example: row 12 becomes "JT410", padded to 18 characters, then "(TK5182)". A mirrored row ends
// in ",Mirror)" inside its parentheses.
std::vector<std::string> ProductListEntries() {
  std::vector<std::string> entries;
  const auto& table = ProductTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (static_cast<int>(i) < kBareRows) {
      entries.emplace_back(table[i].name);
      continue;
    }
    char row[96];
    std::snprintf(row, sizeof row, "%-*s(%s%s)", kNameColumn, table[i].name, table[i].engine,
                  table[i].mirror ? ",Mirror" : "");
    entries.emplace_back(row);
  }
  return entries;
}

// Every position is tried left to right, and at each position the rules are tried in order. The
// first rule that matches anywhere decides. The two version-number rules apply only to texts
// shorter than 30 characters. Example: "RC4851 V1" matches the generic RC rule at 0, giving
// "TK4851".
bool EngineNameFromText(const std::string& text, std::string* engine) {
  const bool shortText = text.size() < 30;
  for (size_t pos = 0; pos + 5 <= text.size(); ++pos) {
    std::string found;
    if (At(text, pos, "2.02.019") && shortText) {
      found = "TK7250";
    } else if (At(text, pos, "2.02.015") && shortText) {
      found = "TK3914";
    } else if (At(text, pos, "TK1862") || At(text, pos, "RC8820")) {
      found = "TK3705";
    } else if (At(text, pos, "TK3705(Tarn)") || At(text, pos, "RC3705 V")) {
      found = "TK3705(Tarn)";
    } else if (At(text, pos, "TK9347") || At(text, pos, "RC9347")) {
      found = "TK9347";
    } else if (At(text, pos, "TK") && DigitAt(text, pos + 2)) {
      // Takes up to six characters, fewer when the text ends sooner.
      found = text.substr(pos, 6);
    } else if (At(text, pos, "RC") && DigitAt(text, pos + 2)) {
      found = "TK" + text.substr(pos + 2, 4);
    } else if (At(text, pos, "JT410")) {
      found = "TK5182";
    } else if (At(text, pos, "JT655")) {
      found = "JT655";
    } else {
      continue;
    }
    *engine = found;
    // The engine is stored even when false is returned, which happens when fewer than six
    // characters remain from the match.
    return text.size() - pos >= 6;
  }
  return false;
}

// First pass: the first four positions of each entry are searched for a marker. An alias is
// rewritten to its engine name, and six characters are then compared from where the search
// stopped. With no marker, the comparison starts at position 4. Bare rows come first, so
// "TK3705(Tarn)" already matches the "TK3705" row at index 3 on its first six characters.
int ProductEntryForEngine(const std::string& engine, const std::vector<std::string>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string entry = entries[i];
    size_t pos = 0;
    bool answer = false;
    for (; pos < 4 && pos < entry.size(); ++pos) {
      if (At(entry, pos, "TK1862") || At(entry, pos, "RC8820")) {
        entry.replace(pos, 6, "TK3705");
        break;
      }
      if (At(entry, pos, "TK")) break;
      if (At(entry, pos, "RC")) {
        entry.replace(pos, 2, "TK");
        break;
      }
      if (At(entry, pos, "JT410") && (engine == "JT410" || engine.rfind("TK5182", 0) == 0)) {
        answer = true;
        break;
      }
    }
    if (answer) return static_cast<int>(i);
    if (std::strncmp(entry.c_str() + pos, engine.c_str(), 6) == 0) return static_cast<int>(i);
  }
  // An engine whose name is not of the TK/RC form ("JT655") is found by the product of the same
  // name; the rules above alone would select another engine's product.
  for (size_t i = 0; i < entries.size() && !engine.empty(); ++i) {
    const std::string& entry = entries[i];
    // npos when the entry has no space or parenthesis; compare then uses the whole entry.
    const size_t end = entry.find_first_of(" (");
    if (entry.compare(0, end, engine) == 0) return static_cast<int>(i);
  }
  return -1;
}

int EngineFamilyOf(const std::string& engine) {
  // Compared over the shorter of the two names: an empty name is family 0, and "TK3705(Tarn)"
  // counts as "TK3705".
  auto is = [&](const char* name) {
    const size_t n = std::min(engine.size(), std::strlen(name));
    return engine.compare(0, n, name, n) == 0;
  };
  // Checks run in this order, and the first prefix match over the shorter length decides; anything
  // unmatched uses the packet family.
  if (is("TK3914")) return kFamilyRomLoader;
  for (const char* name : {"TK7250", "TK4468", "TK8031", "TK2596", "TK6673"}) {
    if (is(name)) return kFamilySstLoader;
  }
  if (is("TK3705") || is("TK6029")) return kFamilyBulk;
  return kFamilyPacket;
}

}  // namespace flasher
