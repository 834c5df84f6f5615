#pragma once

#include "forms/leaf_form.h"

// The configuration pages. Each names its tree title here; a page's controls are a table of
// its own (see CParamOverall), added page by page.
namespace forms {

#define VELCON_LEAF_PAGE(ClassName, title) \
  class ClassName : public CLeafForm {     \
   public:                                 \
    ClassName() : CLeafForm(title) {}      \
  }

VELCON_LEAF_PAGE(CInterfaceView, "Connect method");
VELCON_LEAF_PAGE(CReadModeForm, "Working Mode");
VELCON_LEAF_PAGE(CC128Family, "128 Family");
VELCON_LEAF_PAGE(CC25Family, "25 Family");
VELCON_LEAF_PAGE(CEANUPC, "EAN/UPC/Bookland");
VELCON_LEAF_PAGE(CC39CDBC93, "Code39/Code93/Codabar/CodeZ");
VELCON_LEAF_PAGE(CC11MsiPlessey, "RSS/Code11/MSI/Plessey");
VELCON_LEAF_PAGE(ParamComPoundForm, "Composite Code");
VELCON_LEAF_PAGE(CParam2DForm, "2D Code");
VELCON_LEAF_PAGE(CParamOCRForm, "OCR");
VELCON_LEAF_PAGE(CPrefix, "Prefix");
VELCON_LEAF_PAGE(CSuffix, "Suffix");
VELCON_LEAF_PAGE(CTeminatorsForm, "Stop Suffix");

#undef VELCON_LEAF_PAGE

}  // namespace forms
