#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

#include "tools/picture_decode.h"

namespace tools {

class GreyPicture;

enum class PictureZoom { kFit, kActual, kDouble };

// The picture area: draws one picture scaled to fit (keeping its proportions) or at 1:1 or 2:1,
// where a drag with the mouse pans it, and outlines the codes found in it.
class CPictureAreaView : public wxWindow {
 public:
  CPictureAreaView(wxWindow* parent, int id);
  void ShowPicture(const GreyPicture* picture);
  bool HasPicture() const { return image_.IsOk(); }
  void SetCodes(std::vector<FoundCode> codes);
  const std::vector<FoundCode>& Codes() const { return codes_; }
  void SetZoom(PictureZoom zoom);
  PictureZoom Zoom() const { return zoom_; }
  // Pixels of the window per pixel of the picture, as drawn now.
  double Scale() const;
  // Where picture pixel (x, y) lies in the window.
  wxPoint ToWindow(double x, double y) const;
  // Moves the picture by (dx, dy) window pixels, as far as it reaches.
  void Pan(int dx, int dy);

 private:
  wxPoint Origin() const;
  void ClampPan();
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);

  wxImage image_;
  wxBitmap scaled_;
  std::vector<FoundCode> codes_;
  PictureZoom zoom_ = PictureZoom::kFit;
  wxPoint pan_;  // how far the picture is moved from its centred place, in window pixels
  wxPoint dragFrom_;
  bool dragging_ = false;
};

}  // namespace tools
