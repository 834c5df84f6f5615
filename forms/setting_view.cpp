/*
 * Supplies, as lists of factory lambdas, the pages under three tree nodes: Configuration, 1D Code
 * and Data Formats. Configuration reports no nodes at all until the device session has a completed
 * read, which hides its whole subtree, 1D Code and Data Formats included, until then.
 */
#include "forms/setting_view.h"

#include "forms/config_session.h"
#include "forms/leaf_pages.h"
#include "forms/param_overall.h"

namespace forms {
namespace {

// Make<Page> wraps `new Page` in a captureless lambda, so a page is created only when its factory
// is called.
template <typename Page>
COVChainFormView::PageFactory Make() {
  return [] { return new Page; };
}

bool ReadCompleted(IConfigSession* device) {
  return device && device->ReadDone();
}

}  // namespace

// With no device, or with a read that has not finished, both node counting and node building
// return 0, so nothing of this subtree appears.
int CSettingView::CountNodes() {
  return ReadCompleted(GetDevice()) ? COVChainFormView::CountNodes() : 0;
}

int CSettingView::BuildNodes(NodeRecord* records, int capacity) {
  return ReadCompleted(GetDevice()) ? COVChainFormView::BuildNodes(records, capacity) : 0;
}

std::vector<COVChainFormView::PageFactory> CSettingView::ChildFactories() {
  return {Make<CParamOverall>(), Make<CInterfaceView>(),    Make<CReadModeForm>(),
          Make<CParam1DForm>(),  Make<ParamComPoundForm>(), Make<CParam2DForm>(),
          Make<CParamOCRForm>(), Make<CDataFormat>()};
}

std::vector<COVChainFormView::PageFactory> CParam1DForm::ChildFactories() {
  return {Make<CC128Family>(), Make<CC25Family>(), Make<CEANUPC>(), Make<CC39CDBC93>(),
          Make<CC11MsiPlessey>()};
}

std::vector<COVChainFormView::PageFactory> CDataFormat::ChildFactories() {
  return {Make<CPrefix>(), Make<CSuffix>(), Make<CTeminatorsForm>()};
}

}  // namespace forms
