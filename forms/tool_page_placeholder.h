#pragma once

#include <wx/translation.h>

#include "forms/child_form_view.h"

namespace forms {

// A tool page's place in the tree until the tool itself is plugged in through ViewHooks.
class CToolPagePlaceholder : public COVChildFormView {
 public:
  explicit CToolPagePlaceholder(const char* title) : title_(title) {}
  int CountNodes() override { return 1; }
  int BuildNodes(NodeRecord* records, int capacity) override {
    return FillRecord(records, capacity, wxGetTranslation(PageTitle()));
  }
  wxString PageTitle() const override { return wxString::FromUTF8(title_); }

 private:
  const char* title_;
};

}  // namespace forms
