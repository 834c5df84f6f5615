/*
 * Runs the main configuration view: a navigation tree on the left, a frame of pages on the right
 * built from three page factories, and the connect, full read, section read, save, restore and
 * disconnect commands. The window thread starts work on the IConfigSession and follows it by
 * polling, with readTimer_ for a full read and writeTimer_ for a save or restore; Reading() and
 * Writing() only report whether those timers run, and they gate every command. A full read hides
 * the tree and shows the centred progress group. Its end rebuilds nodes_ and enters node 1. A
 * selection change leaves every page, resolves the clicked item to a leaf page, reads that page's
 * section on its first visit and enters it. building_ keeps both tree handlers out while the code
 * itself changes the tree.
 */
#include "forms/config_form_view.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "forms/config_session.h"
#include "forms/message_box.h"
#include "forms/setting_view.h"
#include "forms/status_panes.h"
#include "forms/tool_page_placeholder.h"

namespace forms {
namespace {

// The view is never laid out smaller than this, and it is also the view's own design size.
constexpr int kDesignWidth = 720;
constexpr int kDesignHeight = 480;
// Width of the progress text and gauge, so also of the page group that Relayout centres in the
// page frame.
constexpr int kProgressWidth = 320;
// The tree is wide enough for the longest page title ("Code39/Code93/...") where it can be.
constexpr int kTreeMinWidth = 265;
// Room a page keeps around its controls: it centres them with up to 50 pixels on the left and
// 20 above, and a margin on the other sides.
constexpr int kPageRoomX = 120;
constexpr int kPageRoomY = 60;

// Raises largest to each page's design size, one dimension at a time, and descends into chains so
// that nested pages count: pages of 600x300 and 500x420 give 600x420.
void GrowToLargestPage(const COVChildFormView* page, wxSize* largest) {
  largest->IncTo(page->DesignSize());
  if (const auto* chain = dynamic_cast<const COVChainFormView*>(page)) {
    for (const COVChildFormView* child : chain->Children()) GrowToLargestPage(child, largest);
  }
}

// The nodes whose page has a read section of its own, read the first time the page is selected
// after a connection.
bool IsSectionNode(int index) {
  return index == kNodeWorkingMode || index == kNode2D || index == kNodeOcr ||
         index == kNodePrefix || index == kNodeImager;
}

}  // namespace

// Set by the constructor; the destructor clears it only if it still points to that view.
CConfigFormView* CConfigFormView::instance_ = nullptr;

CConfigFormView::CConfigFormView(wxWindow* parent, IConfigSession* session, ViewHooks hooks)
    : session_(session), hooks_(std::move(hooks)), readTimer_(this), writeTimer_(this) {
  Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
  tree_ = new wxTreeCtrl(this, kIdNavigationTree, wxDefaultPosition, wxDefaultSize,
                         wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  // The root is hidden (wxTR_HIDE_ROOT) and only parents the items that BuildNavigationTable adds.
  tree_->AddRoot(wxString());
  pageFrame_ = new wxPanel(this, kIdPageFrame);
  progressText_ = new wxTextCtrl(pageFrame_, kIdReadProgressText, wxEmptyString, wxPoint(0, 0),
                                 wxSize(kProgressWidth, -1), wxTE_READONLY | wxTE_CENTRE);
  // Range 1000, which OnReadTimer fills at ten units per percent; it sits 6 pixels below the text,
  // so the two form one block.
  progress_ = new wxGauge(pageFrame_, kIdReadProgress, 1000,
                          wxPoint(0, progressText_->GetSize().y + 6), wxSize(kProgressWidth, 20));
  SetDevice(session);
  instance_ = this;
  tree_->Bind(wxEVT_TREE_SEL_CHANGED, &CConfigFormView::OnSelChanged, this);
  tree_->Bind(wxEVT_TREE_ITEM_COLLAPSED, &CConfigFormView::OnExpandCollapse, this);
  tree_->Bind(wxEVT_TREE_ITEM_EXPANDED, &CConfigFormView::OnExpandCollapse, this);
  Bind(wxEVT_SIZE, &CConfigFormView::OnSize, this);
  // Both timers send wxEVT_TIMER to this view; binding by timer id routes each one to its own
  // handler.
  Bind(wxEVT_TIMER, &CConfigFormView::OnReadTimer, this, readTimer_.GetId());
  Bind(wxEVT_TIMER, &CConfigFormView::OnWriteTimer, this, writeTimer_.GetId());
}

CConfigFormView::~CConfigFormView() {
  // Stopped first so that no poll tick reaches a view being destroyed.
  readTimer_.Stop();
  writeTimer_.Stop();
  if (instance_ == this) instance_ = nullptr;
  if (GetTree() == tree_) SetTree(nullptr);
}

void CConfigFormView::OnInitialUpdate() {
  // The flag is set only after the pages and the table exist, so a second call adds no pages.
  if (initialised_) return;
  minWidth_ = kDesignWidth;
  minHeight_ = kDesignHeight;
  designWidth_ = kDesignWidth;
  designHeight_ = kDesignHeight;
  SetTree(tree_, tree_->GetRootItem());
  // The progress text and gauge form the page group, shown only during a full read: StartFullRead
  // shows it and OnReadTimer hides it.
  groups_.AddGroup(pageFrame_, std::vector<int>{kIdReadProgressText, kIdReadProgress}, kPageGroup);
  groups_.ShowGroup(kPageGroup, false);
  progress_->SetRange(1000);
  progress_->SetValue(0);

  // Three top-level pages in this order: settings, imager and console; an unset hook gives a
  // placeholder page.
  std::vector<PageFactory> factories = {
      [] { return new CSettingView; },
      hooks_.imagerPage ? hooks_.imagerPage
                        : [] { return new CToolPagePlaceholder(wxTRANSLATE("Imager")); },
      hooks_.consolePage ? hooks_.consolePage
                         : [] { return new CToolPagePlaceholder(wxTRANSLATE("Scanner I/O")); },
  };
  for (const auto& factory : factories) {
    COVChildFormView* page = CreateChild(factory, pageFrame_);
    if (!page) continue;
    // A top-level page has no parent form, which ends the ancestor walk in ShownPage.
    page->SetParentForm(nullptr);
    page->Update();
    // Each page gets a leave message before any node enters it.
    SendFormMessage(page, EVT_FORM_LEAVE, nullptr);
    children_.push_back(page);
  }
  BuildNavigationTable();
  initialised_ = 1;
  Relayout();
}

void CConfigFormView::OnSize(wxSizeEvent& event) {
  // Skip lets the default size handling run too; before OnInitialUpdate there are no pages to lay
  // out.
  event.Skip();
  if (initialised_) Relayout();
}

void CConfigFormView::Relayout() {
  const wxSize client = GetClientSize();
  const int width = std::max(client.x, minWidth_);
  const int height = std::max(client.y, minHeight_);
  // A quarter of the width, but wide enough for the longest page title ("Code39/Code93/...")
  // where the window allows it.
  int treeWidth = static_cast<int>(static_cast<float>(width) * treeShare_);
  // With width 720 and share 0.25 the result is 180, raised to min(265, 288) = 265 at 100% scale;
  // a share of 0 (during a full read) gives 0 and hides the tree.
  if (treeWidth > 0)
    treeWidth = std::max(treeWidth, std::min(FromDIP(kTreeMinWidth), width * 2 / 5));
  tree_->Show(treeWidth > 0);
  tree_->SetSize(0, 0, treeWidth, height);
  // The page frame starts 2 pixels right of the tree and takes the rest of the width.
  pageFrame_->SetSize(treeWidth + 2, 0, width - treeWidth - 2, height);
  // Centres the page group in the frame, held at the top-left when the frame is smaller: a frame
  // 718 wide and a group 320 wide give x = 199.
  if (const ControlGroup* group = groups_.Find(kPageGroup)) {
    const wxSize frame = pageFrame_->GetClientSize();
    groups_.MoveGroup(kPageGroup, std::max(0, (frame.x - group->Width()) / 2),
                      std::max(0, (frame.y - group->Height()) / 2));
  }
  // Each child then lays itself out in the new frame size.
  for (COVChildFormView* child : children_) SendFormMessage(child, EVT_FORM_RELAYOUT);
}

wxSize CConfigFormView::ClientSizeForPages() const {
  wxSize largest(0, 0);
  for (const COVChildFormView* child : children_) GrowToLargestPage(child, &largest);
  const int pageWidth = largest.x + FromDIP(kPageRoomX);
  // Relayout gives the tree its share of the width, and at least its minimum.
  const int treeWidth =
      std::max(FromDIP(kTreeMinWidth),
               static_cast<int>(static_cast<float>(pageWidth) * treeShare_ / (1 - treeShare_)) + 4);
  // At 100% scale a widest page of 600 gives pageWidth 720 and a tree of max(265, 240 + 4) = 265,
  // so 987 wide; Relayout at 987 then gives the tree 265 and the frame 720.
  return {std::max(minWidth_, treeWidth + 2 + pageWidth),
          std::max(minHeight_, largest.y + FromDIP(kPageRoomY))};
}

void CConfigFormView::BuildNavigationTable() {
  // Keeps OnSelChanged and OnExpandCollapse out while items are deleted, added and expanded.
  building_ = true;
  tree_->DeleteChildren(tree_->GetRootItem());
  nodes_.clear();
  const int count = CountNodes();
  // A negative count gives an empty table; BuildNodes gets exactly the number of records counted.
  nodes_.resize(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) BuildNodes(nodes_.data(), count);
  // The whole tree open, so that every page can be reached at a glance.
  for (const NodeRecord& record : nodes_)
    if (record.kind == 1 && tree_->ItemHasChildren(record.item)) tree_->Expand(record.item);
  building_ = false;
  // The expansions made here are not the user's, so none is remembered.
  lastExpandAction_ = 0;
}

wxWindow* CConfigFormView::MainWindow() {
  // The top-level window parents the message boxes and receives the read progress.
  return wxGetTopLevelParent(this);
}

COVChildFormView* CConfigFormView::ShownPage() const {
  COVChildFormView* shown = nullptr;
  for (const NodeRecord& record : nodes_) {
    // Only records of kind 1 whose page is shown count, and only when every ancestor page is shown
    // too.
    if (record.kind != 1 || !record.form || !record.form->IsShown()) continue;
    bool visible = true;
    for (COVChildFormView* parent = record.form->GetParentForm(); parent;
         parent = parent->GetParentForm())
      visible = visible && parent->IsShown();
    // Leaves come after their chains in the table, so the last visible page is the deepest.
    if (visible) shown = record.form;
  }
  return shown;
}

wxString CConfigFormView::ConnectionText(int linkKind) {
  // Any other link kind, including 2 when nothing is open, gives an empty text.
  switch (linkKind) {
    case 0:
      return _("Connect Method: RS232");
    case 1:
      return _("Connect Method: USB Datapipe");
    case 3:
      return _("Connect Method: USB Com Port Emulation");
    default:
      return wxString();
  }
}

void CConfigFormView::RememberConnection() {
  // Nothing is remembered when no hook is set; the kind and settings are taken from the session at
  // the moment of the call.
  if (hooks_.rememberConnection)
    hooks_.rememberConnection(session_->LinkKind(), session_->SettingsInForce());
}

bool CConfigFormView::ConnectCommand() {
  // The selector stays null when no hook makes one, and Connect receives it as it is.
  std::unique_ptr<devlink::ISettingsSelector> selector;
  if (hooks_.makeSelector) selector = hooks_.makeSelector(MainWindow());
  // A connected session refuses a second connect; so does one whose read is still running.
  if (connected_ || Reading() || session_->IsOpen() || !session_->Connect(selector.get())) {
    // Every failure path leaves the view disconnected and blanks the connection pane.
    connected_ = 0;
    ShowMessage(_("Connecting device failed!"), _("Error"), wxOK | wxICON_ERROR, MainWindow());
    SetStatusText(kPaneConnection, wxString());
    return false;
  }
  // The channel is open by this point, so a failed check closes it before reporting.
  if (!session_->CheckConnection()) {
    session_->Close();
    connected_ = 0;
    ShowMessage(_("Reading parameters failed!"), _("Error"), wxOK | wxICON_ERROR, MainWindow());
    SetStatusText(kPaneConnection, wxString());
    return false;
  }
  RememberConnection();
  StartFullRead();
  ShowConnectionState();
  return true;
}

void CConfigFormView::StartFullRead() {
  building_ = true;
  tree_->DeleteChildren(tree_->GetRootItem());
  building_ = false;
  nodes_.clear();
  // A new read marks every section unread again, so each page's section is read once more on its
  // next visit.
  sectionLoaded_.fill(0);
  for (COVChildFormView* child : children_) {
    SendFormMessage(child, EVT_FORM_LEAVE, nullptr);
    child->Hide();
  }
  // A share of 0 hides the tree while reading, so only the progress group shows.
  treeShare_ = 0.0f;
  groups_.ShowGroup(kPageGroup, true);
  progressText_->ChangeValue(_("Reading parameters..."));
  progress_->SetValue(0);
  // StartOnce also keeps readTimer_ running until its tick, so Reading() stays true and the
  // commands stay blocked until OnReadTimer ends the read.
  if (!session_->StartRead(kReadAll)) {
    // No worker could start: end the read at once, as a failed one.
    readTimer_.StartOnce(1);
  } else {
    readTimer_.Start(kFullReadPollMs);
  }
  Relayout();
}

void CConfigFormView::OnReadTimer(wxTimerEvent& /*event*/) {
  if (session_->WorkerRunning()) {
    // Ten gauge units per percent: 42.7 becomes 42 and then 420 of 1000; values outside 0..100 are
    // clamped.
    const int percent = static_cast<int>(session_->Progress());
    ProgressHook(percent);
    progress_->SetValue(std::clamp(percent * 10, 0, 1000));
    return;
  }
  // The worker has ended, so polling stops before anything else and Reading() is false from here
  // on.
  readTimer_.Stop();
  // A successful read marks the view connected and refreshes every page; a failed one closes the
  // link.
  if (session_->ReadDone()) {
    connected_ = 1;
    ShowConnectionState();
    for (COVChildFormView* child : children_) SendFormMessage(child, EVT_FORM_REFRESH);
  } else {
    connected_ = 0;
    session_->Close();
    SetStatusText(kPaneConnection, wxString());
  }
  // The tree returns to a quarter of the width, the table is rebuilt for the new state and the
  // progress is hidden.
  treeShare_ = 0.25f;
  Relayout();
  BuildNavigationTable();
  groups_.ShowGroup(kPageGroup, false);
  // Every page is left, then node 1's page is entered and its item selected with building_ set, so
  // OnSelChanged does not run again.
  for (NodeRecord& record : nodes_) SendFormMessage(record.form, EVT_FORM_LEAVE, &record);
  if (nodes_.size() > 1) {
    SendFormMessage(nodes_[1].form, EVT_FORM_ENTER, &nodes_[1]);
    building_ = true;
    tree_->SelectItem(nodes_[1].item);
    building_ = false;
  }
}

void CConfigFormView::DisconnectCommand() {
  // No disconnect while a read or a write is being polled.
  if (Reading() || Writing()) return;
  // The link is closed only when no page still reads it on a worker of its own.
  for (COVChildFormView* child : children_)
    if (!child->ReleaseLink()) return;
  // Remembered before Close, while the session still reports the open link's kind and settings.
  RememberConnection();
  session_->Close();
  SetStatusText(kPaneConnection, wxString());
  connected_ = 0;
  sectionLoaded_.fill(0);
  for (size_t i = 0; i < nodes_.size(); ++i)
    SendFormMessage(nodes_[i].form, i == kNodeImager ? EVT_FORM_ENTER : EVT_FORM_LEAVE, &nodes_[i]);
  BuildNavigationTable();
}

void CConfigFormView::SaveCommand() {
  if (!connected_ || Reading() || Writing()) return;
  // The commit goes out before StartWrite, and the write is polled only if its worker started.
  SendFormMessage(this, EVT_FORM_COMMIT);
  if (session_->StartWrite()) writeTimer_.Start(kWritePollMs);
}

void CConfigFormView::RestoreCommand(const std::string& backupPath) {
  if (!connected_ || Reading() || Writing()) return;
  // A restore that cannot start is reported at once through WriteResult, the same way as a
  // finished one.
  if (session_->StartRestore(backupPath))
    writeTimer_.Start(kWritePollMs);
  else
    ShowWriteOutcome();
}

void CConfigFormView::OnWriteTimer(wxTimerEvent& /*event*/) {
  if (session_->WorkerRunning()) return;
  // Stopped before the outcome is shown, because ShowWriteOutcome may call DisconnectCommand,
  // which refuses while Writing() is true.
  writeTimer_.Stop();
  ShowWriteOutcome();
}

void CConfigFormView::ShowWriteOutcome() {
  const WriteOutcome outcome = session_->WriteResult();
  // A backup error comes first; the messages follow in order, each as information on success and
  // as a warning otherwise.
  if (!outcome.backupError.empty())
    ShowMessage(_("No backup could be kept, so nothing was sent:") + "\n" +
                    wxString::FromUTF8(outcome.backupError),
                "Velcon", wxOK | wxICON_WARNING, MainWindow());
  for (const std::string& message : outcome.messages)
    ShowMessage(wxGetTranslation(wxString::FromUTF8(message)), "Velcon",
                wxOK | (outcome.success ? wxICON_INFORMATION : wxICON_WARNING), MainWindow());
  // The names that did not take are listed one per line under a single warning.
  if (!outcome.notTaken.empty()) {
    wxString names;
    for (const std::string& name : outcome.notTaken) names += "\n" + wxString::FromUTF8(name);
    ShowMessage(_("These settings did not take (the device reads back another value):") + names,
                "Velcon", wxOK | wxICON_WARNING, MainWindow());
  }
  // What the device holds now, read back or restored, is what the pages show.
  for (COVChildFormView* child : children_) SendFormMessage(child, EVT_FORM_REFRESH);
  // A link that the write closed, or one found closed, is taken down as a disconnect, so the pane
  // and the table follow.
  if (outcome.closedLink || !session_->IsOpen()) DisconnectCommand();
}

void CConfigFormView::OnExpandCollapse(wxTreeEvent& event) {
  if (building_) return;
  if (connected_) {
    // 1 for a collapse, 2 for an expand; OnSelChanged reads it and resets it.
    lastExpandAction_ = event.GetEventType() == wxEVT_TREE_ITEM_COLLAPSED ? 1 : 2;
    allowSelect_ = 1;
  } else {
    // Without a connection, selection changes are ignored until an expand or collapse made while
    // connected.
    allowSelect_ = 0;
  }
}

void CConfigFormView::ReadSection(int index) {
  // When the read cannot start nothing is waited for, but the pane still lists what is unread.
  if (session_->StartRead(index)) WaitForWorker(true);
  ShowConnectionState();
}

void CConfigFormView::ShowConnectionState() {
  wxString text = ConnectionText(session_->LinkKind());
  wxString unread;
  // Each incomplete scope is named by the title of the node at that index, otherwise as the
  // general read: a titled page and an out-of-range scope give "Settings not read: <title>,
  // general read".
  for (int section : session_->IncompleteSections()) {
    const bool page = section >= 0 && static_cast<size_t>(section) < nodes_.size() &&
                      !nodes_[static_cast<size_t>(section)].title.empty();
    if (!unread.empty()) unread += ", ";
    unread += page ? nodes_[static_cast<size_t>(section)].title : _("general read");
  }
  // A save to the PC would keep zeros for these; the user should know before relying on them.
  if (!unread.empty()) text += "  " + wxString::Format(_("Settings not read: %s"), unread);
  SetStatusText(kPaneConnection, text);
}

void CConfigFormView::WaitForWorker(bool showProgress) {
  wxWindow* main = MainWindow();
  // The user waits, but the window keeps painting and the clock keeps going.
  wxWindowDisabler noInput;
  // Each round waits up to 115 ms; the progress shown grows by 2 per round and stops at 100 after
  // 50 rounds (about 5.75 s), even if the worker still runs.
  for (int step = 0; !session_->WaitWorker(kSectionReadPollMs); ++step) {
    if (showProgress) SendReadProgress(main, std::min(step * 2, 100));
    wxYield();
  }
  if (showProgress) SendReadProgress(main, 0);
}

void CConfigFormView::OnSelChanged(wxTreeEvent& event) {
  // Ignored while the code changes the tree, while OnExpandCollapse blocks selection, or when
  // there is no table.
  if (building_ || !allowSelect_ || nodes_.empty()) return;
  // Node 0's page is entered on every accepted change; without a connection nothing more happens.
  SendFormMessage(nodes_[0].form, EVT_FORM_ENTER, &nodes_[0]);
  if (!connected_) return;
  // Every page is left, so that only the one chosen below ends up entered.
  for (NodeRecord& record : nodes_) SendFormMessage(record.form, EVT_FORM_LEAVE, &record);

  wxTreeItemId item = event.GetItem();
  // A collapse that moved the selection onto the collapsed chain goes on to the next page.
  if (lastExpandAction_ == 1 && item.IsOk() && tree_->ItemHasChildren(item)) {
    wxTreeItemId next = tree_->GetNextSibling(item);
    if (!next.IsOk()) {
      const wxTreeItemId parent = tree_->GetItemParent(item);
      if (parent.IsOk() && parent != tree_->GetRootItem()) next = tree_->GetNextSibling(parent);
    }
    item = next;
  }
  // A chain item resolves to its first leaf, going down one level at a time.
  while (item.IsOk() && tree_->ItemHasChildren(item)) {
    wxTreeItemIdValue cookie;
    item = tree_->GetFirstChild(item, cookie);
  }
  lastExpandAction_ = 0;

  int index = -1;
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].kind == 1 && nodes_[i].form && nodes_[i].item == item) {
      index = static_cast<int>(i);
      break;
    }
  // An item with no matching page, such as a collapse that moved past the last item, ends here
  // with every page left.
  if (index < 0) return;

  if (IsSectionNode(index) && !sectionLoaded_[index]) {
    // Marked before the read, so a page's section is read once per connection, whatever the read
    // gives.
    sectionLoaded_[index] = 1;
    ReadSection(index);
    // Only the prefix page is refreshed after its own read.
    if (index == kNodePrefix) SendFormMessage(nodes_[index].form, EVT_FORM_REFRESH, &nodes_[index]);
  }
  // The receive monitor names each scan's symbology from the prefix settings, the code-ID table
  // among them, which only the prefix page's read brings.
  if (index == kNodeConsole && !sectionLoaded_[kNodePrefix]) {
    sectionLoaded_[kNodePrefix] = 1;
    ReadSection(kNodePrefix);
    SendFormMessage(nodes_[kNodePrefix].form, EVT_FORM_REFRESH, &nodes_[kNodePrefix]);
  }
  // The page pane is cleared for every page except the imager.
  if (index != kNodeImager) SetStatusText(kPanePage, wxString());
  building_ = true;
  // Selects the resolved item, which can differ from the clicked one, without raising another
  // change.
  tree_->SelectItem(item);
  building_ = false;
  SendFormMessage(nodes_[index].form, EVT_FORM_ENTER, &nodes_[index]);
}

}  // namespace forms
