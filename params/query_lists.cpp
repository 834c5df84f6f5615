/*
 * Builds the query texts sent for a read, either for one page section or for the code-ID reload.
 * The general list covers what no page reads. FullReadSections lists the general read first, then
 * each page.
 */
#include "params/query_lists.h"

#include <cstdio>

#include "params/parameter_store.h"

namespace params {
namespace {

std::string Indexed(char letter, int index, bool trailingZero) {
  char text[8];
  // The index is zero-padded to two digits, with a '0' appended when asked: ('A', 5, false) gives
  // A05 and ('C', 35, true) gives C350.
  std::snprintf(text, sizeof text, "%c%02d%s", letter, index, trailingZero ? "0" : "");
  return text;
}

std::vector<std::string> CodeIdQueries() {
  std::vector<std::string> list;
  // Indexes 0 to 41 give 42 queries, 800 through 841.
  for (int i = 0; i <= 41; ++i) list.push_back(Indexed('8', i, false));
  return list;
}

}  // namespace

std::vector<std::string> QueryList(int section, bool codeIdReload) {
  if (codeIdReload) return CodeIdQueries();
  switch (section) {
    case kReadModePage:
      return {"D000", "D020", "D030", "D031", "5", "M"};
    case k2DPage: {
      std::vector<std::string> list{"3", "6"};
      const int indexes[] = {35, 32, 33, 34, 36, 39};
      // Every index gets an 'A' query and only the first three also get a 'C' query, so the list
      // holds 2 + 6 + 3 = 11 queries.
      for (int n = 0; n < 6; ++n) {
        list.push_back(Indexed('A', indexes[n], false));
        if (n < 3) list.push_back(Indexed('C', indexes[n], true));
      }
      return list;
    }
    case kOcrPage:
      return {"I"};
    case kPrefixPage:
      return CodeIdQueries();
    case kImagePage:
      return {"L00"};
    default:
      break;
  }
  std::vector<std::string> list{"0", "B", "9", "7", "@", "H000", "H020", "H030", "H040", "G", "2"};
  const int indexes[] = {8, 13, 15, 17, 2, 28, 25, 26, 27, 29, 18, 0, 4, 5, 6, 7, 24, 31, 30};
  // Each of the 19 indexes gets a 'C' query and the first 11 also get an 'A' query, so the list
  // holds 11 + 19 + 11 = 41 queries.
  for (int n = 0; n < 19; ++n) {
    list.push_back(Indexed('C', indexes[n], true));
    if (n < 11) list.push_back(Indexed('A', indexes[n], false));
  }
  return list;
}

std::vector<int> FullReadSections() {
  return {kGeneralRead, kReadModePage, k2DPage, kOcrPage, kPrefixPage, kImagePage};
}

}  // namespace params
