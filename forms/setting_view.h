#pragma once

#include <wx/translation.h>

#include "forms/child_form_view.h"

namespace forms {

// "Configuration": every configuration page, present once a read of the device has completed.
class CSettingView : public COVChainFormView {
 public:
  int CountNodes() override;
  int BuildNodes(NodeRecord* records, int capacity) override;
  wxString PageTitle() const override { return wxTRANSLATE("Configuration"); }

 protected:
  std::vector<PageFactory> ChildFactories() override;
};

// "1D Code": the five 1D symbology pages.
class CParam1DForm : public COVChainFormView {
 public:
  wxString PageTitle() const override { return wxTRANSLATE("1D Code"); }

 protected:
  std::vector<PageFactory> ChildFactories() override;
};

// "Data Formats": prefix, suffix and terminators.
class CDataFormat : public COVChainFormView {
 public:
  wxString PageTitle() const override { return wxTRANSLATE("Data Formats"); }

 protected:
  std::vector<PageFactory> ChildFactories() override;
};

}  // namespace forms
