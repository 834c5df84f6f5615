/*
 * Keeps groups of a window's controls so that each group can be shown, enabled and moved as one
 * block. AddGroup records each control's rectangle relative to the group's top-left corner, in the
 * owning window's client coordinates, even for controls nested in boxes. MoveGroup later places
 * that corner and converts back to each control's own parent. Find returns the first group with an
 * id, and every group operation does nothing for an unknown id.
 */
#include "forms/control_group.h"

#include <algorithm>

#include <wx/window.h>

namespace forms {
namespace {

// The page's own control: a direct child first, then one inside a box of the page.
wxWindow* FindOwnControl(wxWindow* window, int id) {
  // A direct child wins over a deeper window with the same id; FindWindow then searches deeper.
  for (wxWindow* child : window->GetChildren())
    if (child->GetId() == id) return child;
  return window->FindWindow(id);
}

}  // namespace

int CControlGroupSet::AddGroup(wxWindow* window, const int* ids, int count, int groupId,
                               const std::string& name) {
  // Nothing is added for a null window, no ids, or a full set, and 0 is returned.
  if (!window || !ids || count <= 0 || Count() >= kMaxGroups) return 0;
  ControlGroup group;
  group.id = groupId;
  group.name = name;
  group.window = window;
  for (int i = 0; i < count; ++i) {
    wxWindow* control = FindOwnControl(window, ids[i]);
    // Ids with no control are skipped, and the group keeps the controls that were found.
    if (!control) continue;
    // Positions in the owner's client coordinates, the way the group is moved later.
    wxRect rect(control->GetPosition(), control->GetSize());
    wxWindow* parent = control->GetParent();
    // Adds the position of each window between the control and the owner.
    while (parent && parent != window) {
      rect.Offset(parent->GetPosition());
      parent = parent->GetParent();
    }
    group.controls.push_back({ids[i], rect.x, rect.y, rect.width, rect.height, control});
    // Bounding box with an exclusive right and bottom (GetRight() + 1 equals x + width).
    group.left = std::min(group.left, rect.x);
    group.top = std::min(group.top, rect.y);
    group.right = std::max(group.right, rect.GetRight() + 1);
    group.bottom = std::max(group.bottom, rect.GetBottom() + 1);
  }
  if (group.controls.empty()) return 0;
  // Controls at (10,20) 30x10 and (50,40) 20x10 give a box from (10,20) to (70,50); the entries
  // become (0,0) and (40,20), and the group is 60 wide and 30 tall.
  for (auto& entry : group.controls) {
    entry.x -= group.left;
    entry.y -= group.top;
  }
  group.right -= group.left;
  group.bottom -= group.top;
  group.left = 0;
  group.top = 0;
  // Largest width and height over all the groups added.
  maxWidth_ = std::max(maxWidth_, group.right);
  maxHeight_ = std::max(maxHeight_, group.bottom);
  groups_.push_back(std::move(group));
  return 1;
}

const ControlGroup* CControlGroupSet::Find(int groupId) const {
  for (const auto& group : groups_)
    if (group.id == groupId) return &group;
  return nullptr;
}

void CControlGroupSet::ShowGroup(int groupId, bool show) {
  const ControlGroup* group = Find(groupId);
  if (!group) return;
  for (const auto& entry : group->controls)
    if (entry.control) entry.control->Show(show);
}

void CControlGroupSet::EnableGroup(int groupId, bool enable) {
  const ControlGroup* group = Find(groupId);
  if (!group) return;
  for (const auto& entry : group->controls)
    if (entry.control) entry.control->Enable(enable);
}

void CControlGroupSet::MoveGroup(int groupId, int x, int y) {
  const ControlGroup* group = Find(groupId);
  if (!group) return;
  for (const auto& entry : group->controls) {
    wxWindow* control = entry.control;
    if (!control) continue;
    // Controls placed inside another child (a box) keep positions relative to the owner.
    wxPoint origin(0, 0);
    // SetSize takes coordinates in the control's own parent, so the positions of the boxes between
    // it and the owner are subtracted.
    for (wxWindow* parent = control->GetParent(); parent && parent != group->window;
         parent = parent->GetParent())
      origin += parent->GetPosition();
    control->SetSize(x + entry.x - origin.x, y + entry.y - origin.y, entry.width, entry.height);
    control->Refresh();
  }
}

wxWindow* CControlGroupSet::FindControl(int groupId, int controlId) const {
  const ControlGroup* group = Find(groupId);
  if (!group) return nullptr;
  for (const auto& entry : group->controls)
    if (entry.id == controlId) return entry.control;
  return nullptr;
}

void CControlGroupSet::EnableControl(int controlId, bool enable) {
  for (const auto& group : groups_)
    for (const auto& entry : group.controls)
      if (entry.id == controlId && entry.control) {
        entry.control->Enable(enable);
        return;
      }
}

void CControlGroupSet::ShowControl(int controlId, bool show) {
  for (const auto& group : groups_)
    for (const auto& entry : group.controls)
      if (entry.id == controlId && entry.control) {
        entry.control->Show(show);
        return;
      }
}

}  // namespace forms
