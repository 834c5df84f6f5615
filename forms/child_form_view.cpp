/*
 * Implements nested wxWidgets form pages. CMyChildFormView records its best size once and fits
 * itself to its parent. COVChildFormView turns form events into virtual calls and fills tree-node
 * records. COVChainFormView owns child pages made by factories and passes relayout, commit,
 * refresh, node building and the shared device, link, transport, toolbar and status bar down to
 * them. The caller's record array must hold the whole subtree that CountNodes reports.
 */
#include "forms/child_form_view.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/treectrl.h>

namespace forms {

bool CMyChildFormView::CreatePage(wxWindow* parent, const wxRect& rect) {
  return Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(),
                wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL);
}

void CMyChildFormView::OnInitialUpdate() {
  // Because of this guard, the design size is the best size at the first call only.
  if (initialised_) return;
  const wxSize size = GetBestSize();
  designWidth_ = size.x;
  designHeight_ = size.y;
  initialised_ = 1;
}

void CMyChildFormView::FitToParent() {
  if (!initialised_ || !GetParent()) return;
  const bool shown = IsShown();
  // Each fit returns the page to its top-left scroll position before it takes the parent's client
  // rectangle.
  Scroll(0, 0);
  SetSize(GetParent()->GetClientRect());
  // Visibility is read before resizing and set again after, so fitting never changes whether the
  // page is shown.
  Show(shown);
}

void CMyChildFormView::Relayout() {
  FitToParent();
}

COVChildFormView::COVChildFormView() {
  Bind(EVT_FORM_RELAYOUT, &COVChildFormView::OnFormEvent, this);
  Bind(EVT_FORM_LEAVE, &COVChildFormView::OnFormEvent, this);
  Bind(EVT_FORM_ENTER, &COVChildFormView::OnFormEvent, this);
  Bind(EVT_FORM_COMMIT, &COVChildFormView::OnFormEvent, this);
  Bind(EVT_FORM_REFRESH, &COVChildFormView::OnFormEvent, this);
}

void COVChildFormView::OnFormEvent(FormEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == EVT_FORM_RELAYOUT) {
    Relayout();
    // Each handler's return value becomes the event result; relayout always reports 1.
    event.SetResult(1);
  } else if (type == EVT_FORM_LEAVE) {
    event.SetResult(OnLeaveNode(event.Record()));
  } else if (type == EVT_FORM_ENTER) {
    event.SetResult(OnEnterNode(event.Record()));
  } else if (type == EVT_FORM_COMMIT) {
    event.SetResult(OnCommit());
  } else if (type == EVT_FORM_REFRESH) {
    event.SetResult(OnRefresh());
  }
}

int COVChildFormView::FillRecord(NodeRecord* records, int capacity, const wxString& title) {
  // Only the first record is used. The result is 0 without records, without room or when the tree
  // item cannot be inserted, and 1 otherwise.
  if (!records || capacity < 1) return 0;
  NodeRecord& record = records[0];
  record.form = this;
  record.group = 0;
  record.title = title;
  const wxTreeItemId item = InsertTreeItem(title);
  if (!item.IsOk()) return 0;
  record.item = item;
  record.kind = 1;
  return 1;
}

int COVChildFormView::BuildNodes(NodeRecord* /*records*/, int /*capacity*/) {
  return 0;
}

void COVChildFormView::ShowWithAncestors(bool show) {
  Show(show);
  for (COVChildFormView* parent = GetParentForm(); parent; parent = parent->GetParentForm())
    parent->Show(show);
}

int COVChildFormView::OnLeaveNode(NodeRecord* record) {
  // Only kind-1 records whose form is this page are handled; any other record gives 0 and changes
  // nothing.
  if (!record || record->kind != 1 || record->form != this) return 0;
  groups_.ShowGroup(record->group, false);
  // Leaving hides this page and every chain form above it; entering shows them all again.
  ShowWithAncestors(false);
  return 1;
}

int COVChildFormView::OnEnterNode(NodeRecord* record) {
  if (!record || record->kind != 1 || record->form != this) return 0;
  groups_.ShowGroup(record->group, true);
  ShowWithAncestors(true);
  return 1;
}

COVChildFormView* COVChainFormView::CreateChild(const PageFactory& factory, wxWindow* container) {
  COVChildFormView* page = factory();
  if (!page) return nullptr;
  // The page is sized to the container's client area. A page whose window cannot be created is
  // deleted here, and nullptr is returned.
  if (!page->CreatePage(container, wxRect(container->GetClientSize()))) {
    delete page;
    return nullptr;
  }
  // The new page gets the chain's current shared objects; values set later reach it through the
  // chain's setters.
  page->SetDevice(GetDevice());
  page->SetDeviceLink(GetDeviceLink());
  page->SetCommandTransport(GetCommandTransport());
  page->SetToolbar(GetToolbar());
  page->SetStatusBar(GetStatusBar());
  page->SetParentItem(GetParentItem());
  page->SetParentForm(this);
  // New pages stay hidden until their node is entered.
  page->Hide();
  page->OnInitialUpdate();
  return page;
}

void COVChainFormView::OnInitialUpdate() {
  if (initialised_) return;
  // Children are made before the base marks the chain initialised. A second call returns at once,
  // so children are made only once.
  for (const auto& factory : ChildFactories())
    if (COVChildFormView* page = CreateChild(factory, this)) children_.push_back(page);
  CMyChildFormView::OnInitialUpdate();
}

void COVChainFormView::Relayout() {
  FitToParent();
  for (COVChildFormView* child : children_) SendFormMessage(child, EVT_FORM_RELAYOUT);
}

int COVChainFormView::CountNodes() {
  int count = OwnNodeCount();
  for (COVChildFormView* child : children_) count += child->CountNodes();
  return count;
}

int COVChainFormView::BuildNodes(NodeRecord* records, int capacity) {
  // The whole subtree must fit. With its own node 1 and children counting 2 and 3, a capacity of
  // at least 6 is needed; less returns 0 with nothing written.
  if (capacity < CountNodes()) return 0;
  int used = 0;
  if (OwnNodeCount() > 0) {
    // When this chain made its own node, children go under that tree item; otherwise they go under
    // the chain's parent item.
    used = CreateOwnNode(records, capacity);
    if (used > 0)
      SetChildrenTree(GetTree(), records[0].item);
    else
      SetChildrenTree(GetTree(), GetParentItem());
  } else {
    SetChildrenTree(GetTree(), GetParentItem());
  }
  for (COVChildFormView* child : children_)
    used += child->BuildNodes(records + used, capacity - used);
  return used;
}

int COVChainFormView::CreateOwnNode(NodeRecord* records, int capacity) {
  return FillRecord(records, capacity, wxGetTranslation(PageTitle()));
}

void COVChainFormView::SetChildrenTree(wxTreeCtrl* /*tree*/, wxTreeItemId parentItem) {
  for (COVChildFormView* child : children_) child->SetParentItem(parentItem);
}

int COVChainFormView::OnCommit() {
  // Commit and refresh go to every child and always report 1, whatever the children return.
  for (COVChildFormView* child : children_) SendFormMessage(child, EVT_FORM_COMMIT);
  return 1;
}

int COVChainFormView::OnRefresh() {
  for (COVChildFormView* child : children_) SendFormMessage(child, EVT_FORM_REFRESH);
  return 1;
}

void COVChainFormView::SetDevice(IConfigSession* device) {
  // Children take the new value before the chain stores it for itself; the same order holds in the
  // setters below.
  for (COVChildFormView* child : children_) child->SetDevice(device);
  COVChildFormView::SetDevice(device);
}
void COVChainFormView::SetDeviceLink(devlink::CDeviceLink* link) {
  for (COVChildFormView* child : children_) child->SetDeviceLink(link);
  COVChildFormView::SetDeviceLink(link);
}
void COVChainFormView::SetCommandTransport(devlink::CCommandTransport* transport) {
  for (COVChildFormView* child : children_) child->SetCommandTransport(transport);
  COVChildFormView::SetCommandTransport(transport);
}
void COVChainFormView::SetToolbar(wxToolBar* toolbar) {
  for (COVChildFormView* child : children_) child->SetToolbar(toolbar);
  COVChildFormView::SetToolbar(toolbar);
}
void COVChainFormView::SetStatusBar(IStatusPanes* statusBar) {
  for (COVChildFormView* child : children_) child->SetStatusBar(statusBar);
  COVChildFormView::SetStatusBar(statusBar);
}

}  // namespace forms
