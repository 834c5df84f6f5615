/*
 * Gives nodes their status text and item insertion into a single tree shared by every node;
 * SetTree must run first, or InsertTreeItem returns an unset id.
 */
#include "forms/form_node.h"

#include <wx/treectrl.h>

#include "forms/status_panes.h"

namespace forms {

wxTreeCtrl* CFormNode::sharedTree_ = nullptr;

void CFormNode::SetStatusText(int paneId, const wxString& text) {
  if (statusBar_) statusBar_->SetPaneText(paneId, text);
}

wxTreeItemId CFormNode::InsertTreeItem(const wxString& text, wxTreeItemId parent,
                                       wxTreeItemId after) {
  if (!sharedTree_) return {};
  // An unset parent falls back to this node's parent item, then to the tree's root; a tree without
  // a root yields an unset id.
  if (!parent.IsOk()) parent = parentItem_.IsOk() ? parentItem_ : sharedTree_->GetRootItem();
  if (!parent.IsOk()) return {};
  if (after.IsOk()) return sharedTree_->InsertItem(parent, after, text);
  return sharedTree_->AppendItem(parent, text);
}

wxTreeCtrl* CFormNode::SetTree(wxTreeCtrl* tree, wxTreeItemId parentItem) {
  wxTreeCtrl* previous = sharedTree_;
  // The tree pointer is static, so this replaces it for every node, while the parent item belongs
  // to this node alone.
  sharedTree_ = tree;
  parentItem_ = parentItem;
  return previous;
}

}  // namespace forms
