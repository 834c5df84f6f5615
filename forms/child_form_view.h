#pragma once

#include <functional>
#include <vector>

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "forms/control_group.h"
#include "forms/form_events.h"
#include "forms/form_node.h"

namespace forms {

// The id of the group that holds every control of a page (and the view's read progress).
inline constexpr int kPageGroup = 160;

// A page: a child window that keeps its controls in groups and fills its parent. A page whose
// controls need more room than its parent has scrolls (pages that set a scroll rate).
class CMyChildFormView : public wxScrolled<wxPanel> {
 public:
  CMyChildFormView() = default;

  // Creates the window as a plain visible child of parent, whatever style a page would like.
  bool CreatePage(wxWindow* parent, const wxRect& rect);
  // Builds the controls; runs once.
  virtual void OnInitialUpdate();
  virtual void Relayout();
  void FitToParent();

  bool Initialised() const { return initialised_ != 0; }
  CControlGroupSet& Groups() { return groups_; }
  wxSize DesignSize() const { return {designWidth_, designHeight_}; }

 protected:
  CControlGroupSet groups_;
  int initialised_ = 0;
  int designWidth_ = 0;
  int designHeight_ = 0;
};

// A page that is a node of the navigation tree. The form messages reach the node operations.
class COVChildFormView : public CMyChildFormView, public CFormNode {
 public:
  COVChildFormView();

  virtual int CountNodes() { return 0; }
  virtual int BuildNodes(NodeRecord* records, int capacity);
  virtual int OnLeaveNode(NodeRecord* record);
  virtual int OnEnterNode(NodeRecord* record);
  virtual int OnCommit() { return 1; }
  virtual int OnRefresh() { return 1; }
  // Called before the view closes the link: the page ends its own use of it (a page with a
  // worker on the link stops it and waits for it, a bounded time). False when the page still
  // uses the link, which must then stay open.
  virtual bool ReleaseLink() { return true; }

  // The English title of the page's tree item.
  virtual wxString PageTitle() const { return {}; }

 protected:
  // Fills one record with this page and a tree item titled `title`: the node of a leaf, and the
  // own node of a chain. 1 when the item was made.
  int FillRecord(NodeRecord* records, int capacity, const wxString& title);
  // Shows or hides this page and every ancestor page, so that a nested page becomes visible.
  void ShowWithAncestors(bool show);

 private:
  void OnFormEvent(FormEvent& event);
};

// A page with an ordered list of child pages; its tree item holds their items.
class COVChainFormView : public COVChildFormView {
 public:
  using PageFactory = std::function<COVChildFormView*()>;

  void OnInitialUpdate() override;
  void Relayout() override;
  int CountNodes() override;
  int BuildNodes(NodeRecord* records, int capacity) override;
  int OnCommit() override;
  int OnRefresh() override;

  virtual void SetChildrenTree(wxTreeCtrl* tree, wxTreeItemId parentItem);
  virtual int CreateOwnNode(NodeRecord* records, int capacity);
  virtual int OwnNodeCount() { return 1; }
  wxString PageTitle() const override { return "Parent"; }

  void SetDevice(IConfigSession* device) override;
  void SetDeviceLink(devlink::CDeviceLink* link) override;
  void SetCommandTransport(devlink::CCommandTransport* transport) override;
  void SetToolbar(wxToolBar* toolbar) override;
  void SetStatusBar(IStatusPanes* statusBar) override;

  const std::vector<COVChildFormView*>& Children() const { return children_; }

 protected:
  // The pages this chain creates, in order.
  virtual std::vector<PageFactory> ChildFactories() { return {}; }
  // Creates one child page inside `container` with the links of this chain; nullptr when the
  // window could not be made.
  COVChildFormView* CreateChild(const PageFactory& factory, wxWindow* container);

  std::vector<COVChildFormView*> children_;
};

}  // namespace forms
