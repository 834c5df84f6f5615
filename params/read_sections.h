#pragma once

namespace params {

// Read sections: the navigation index of the page being read, -1 for the general read. The
// window's navigation tree puts each of these pages at the index of its section.
enum ReadSection : int {
  kGeneralRead = -1,
  kReadModePage = 3,
  k2DPage = 11,
  kOcrPage = 12,
  kPrefixPage = 14,
  kImagePage = 17,
};

}  // namespace params
