#pragma once

#include <vector>

#include "forms/child_form_view.h"
#include "forms/page_table.h"

namespace forms {

class CValueEdit;

// The pattern every configuration page follows: its controls come from a table, it loads its
// parameter block when entered, stores the controls back when left or committed, and marks its
// tree title with "*" while it holds changes that are not yet written.
class CLeafForm : public COVChildFormView {
 public:
  explicit CLeafForm(const char* title, PageTable table = {});

  void OnInitialUpdate() override;
  void Relayout() override;
  int CountNodes() override { return 1; }
  int BuildNodes(NodeRecord* records, int capacity) override;
  int OnLeaveNode(NodeRecord* record) override;
  int OnEnterNode(NodeRecord* record) override;
  int OnCommit() override;
  int OnRefresh() override;
  wxString PageTitle() const override { return wxString::FromUTF8(title_); }

  bool Changed() const { return changed_; }
  const PageTable& Table() const { return table_; }

 protected:
  // Block values into the controls; nothing when a bound block is missing.
  virtual void LoadControls();
  // Controls into the block; sets the changed flag on any difference.
  virtual void StoreControls();
  // Enables the controls that depend on check boxes.
  virtual void UpdateEnables() {}
  // Runs once the table's controls are placed, before they are registered as the page group:
  // a page that moves controls to places of its own does it here.
  virtual void ArrangeControls() {}
  // Tree titles while changes are pending and after a commit.
  virtual wxString ChangedTitle() const;
  virtual wxString PlainTitle() const;

  // Writes value into a slot; marks the page changed when it differs.
  void StoreSlot(uint32_t* block, int slot, uint32_t value);
  void MarkChanged() { changed_ = true; }
  void SetNodeTitle(const wxString& title);
  CValueEdit* Edit(int id) const;

 private:
  void BuildControls();
  uint32_t* BlockFor(int blockId, int* slots) const;

  const char* title_;
  PageTable table_;
  bool changed_ = false;
  NodeRecord* record_ = nullptr;
};

}  // namespace forms
