#pragma once

#include <climits>
#include <string>
#include <vector>

class wxWindow;

namespace forms {

// A set of controls of one page that are shown, enabled and moved together. Positions are kept
// relative to the top-left corner of the union of the controls' rectangles.
struct ControlGroup {
  struct Entry {
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // Held so that a nested page with a control of the same id is never mistaken for it.
    wxWindow* control = nullptr;
  };
  int id = 0;
  std::string name;
  int left = INT_MAX, top = INT_MAX, right = 0, bottom = 0;
  std::vector<Entry> controls;
  wxWindow* window = nullptr;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class CControlGroupSet {
 public:
  static constexpr int kMaxGroups = 256;

  // Controls the window does not have are skipped; a group with none of them is not added.
  // 1 when added, 0 otherwise (also when the set is full).
  int AddGroup(wxWindow* window, const int* ids, int count, int groupId,
               const std::string& name = {});
  int AddGroup(wxWindow* window, const std::vector<int>& ids, int groupId) {
    return AddGroup(window, ids.data(), static_cast<int>(ids.size()), groupId);
  }

  void ShowGroup(int groupId, bool show);
  void EnableGroup(int groupId, bool enable);
  // Moves every control to (x + its x, y + its y), keeping its size.
  void MoveGroup(int groupId, int x, int y);
  wxWindow* FindControl(int groupId, int controlId) const;
  void EnableControl(int controlId, bool enable);
  void ShowControl(int controlId, bool show);

  const ControlGroup* Find(int groupId) const;
  int Count() const { return static_cast<int>(groups_.size()); }
  int MaxWidth() const { return maxWidth_; }
  int MaxHeight() const { return maxHeight_; }

 private:
  std::vector<ControlGroup> groups_;
  int maxWidth_ = 0;
  int maxHeight_ = 0;
};

}  // namespace forms
