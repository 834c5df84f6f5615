#pragma once

#include "forms/leaf_form.h"

// The symbology pages: one table each, loaded and stored by the leaf-page pattern.
namespace forms {

class CC128Family : public CLeafForm {
 public:
  CC128Family();
};

class CC25Family : public CLeafForm {
 public:
  CC25Family();
};

class CEANUPC : public CLeafForm {
 public:
  CEANUPC();
};

class CC39CDBC93 : public CLeafForm {
 public:
  CC39CDBC93();
};

class CC11MsiPlessey : public CLeafForm {
 public:
  CC11MsiPlessey();
};

class CParam2DForm : public CLeafForm {
 public:
  CParam2DForm();
};

class CParamOCRForm : public CLeafForm {
 public:
  CParamOCRForm();
};

class ParamComPoundForm : public CLeafForm {
 public:
  ParamComPoundForm();
};

}  // namespace forms
