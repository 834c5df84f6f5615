#pragma once

#include <wx/string.h>
#include <wx/treebase.h>

class wxTreeCtrl;
class wxToolBar;

namespace devlink {
class CCommandTransport;
class CDeviceLink;
}  // namespace devlink

namespace forms {

class IConfigSession;
class IStatusPanes;
class COVChildFormView;

// One tree item of the navigation table.
struct NodeRecord {
  int kind = 0;  // 1 once filled
  wxTreeItemId item;
  wxString title;
  int group = 0;
  COVChildFormView* form = nullptr;
};

// The links every page has to the program: the session, the main frame's bars and its place
// in the navigation tree. The tree is one control shared by every node of the process.
class CFormNode {
 public:
  virtual ~CFormNode() = default;

  // Called with the read percentage while a read runs; pages may show it.
  virtual void ProgressHook(int /*percent*/) {}
  void SetStatusText(int paneId, const wxString& text);
  // A text-only item under parent (the node's own parent item when unset), after `after` or
  // last. An unset id when there is no tree.
  wxTreeItemId InsertTreeItem(const wxString& text, wxTreeItemId parent = wxTreeItemId(),
                              wxTreeItemId after = wxTreeItemId());

  virtual void SetDevice(IConfigSession* device) { device_ = device; }
  IConfigSession* GetDevice() const { return device_; }
  // Sets the shared tree and this node's parent item (unset: the root). Returns the previous
  // shared tree.
  wxTreeCtrl* SetTree(wxTreeCtrl* tree, wxTreeItemId parentItem = wxTreeItemId());
  static wxTreeCtrl* GetTree() { return sharedTree_; }
  wxTreeItemId GetParentItem() const { return parentItem_; }
  void SetParentItem(wxTreeItemId item) { parentItem_ = item; }
  virtual void SetCommandTransport(devlink::CCommandTransport* transport) {
    transport_ = transport;
  }
  devlink::CCommandTransport* GetCommandTransport() const { return transport_; }
  virtual void SetDeviceLink(devlink::CDeviceLink* link) { link_ = link; }
  devlink::CDeviceLink* GetDeviceLink() const { return link_; }
  virtual void SetToolbar(wxToolBar* toolbar) { toolbar_ = toolbar; }
  wxToolBar* GetToolbar() const { return toolbar_; }
  virtual void SetStatusBar(IStatusPanes* statusBar) { statusBar_ = statusBar; }
  IStatusPanes* GetStatusBar() const { return statusBar_; }
  void SetParentForm(COVChildFormView* parent) { parentForm_ = parent; }
  COVChildFormView* GetParentForm() const { return parentForm_; }

 private:
  static wxTreeCtrl* sharedTree_;
  IConfigSession* device_ = nullptr;
  wxTreeItemId parentItem_;
  wxToolBar* toolbar_ = nullptr;
  IStatusPanes* statusBar_ = nullptr;
  COVChildFormView* parentForm_ = nullptr;
  devlink::CCommandTransport* transport_ = nullptr;
  devlink::CDeviceLink* link_ = nullptr;
};

}  // namespace forms
