#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

namespace tools {

class GreyPicture;

// The picture area: draws one picture scaled to fit, keeping its proportions.
class CPictureAreaView : public wxWindow {
 public:
  CPictureAreaView(wxWindow* parent, int id);
  void ShowPicture(const GreyPicture* picture);
  bool HasPicture() const { return image_.IsOk(); }

 private:
  void OnPaint(wxPaintEvent& event);
  wxImage image_;
  wxBitmap scaled_;
};

}  // namespace tools
