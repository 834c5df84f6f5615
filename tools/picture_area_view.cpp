/*
 * A window that shows one picture. ShowPicture copies the grey pixels into an RGB wxImage.
 * Painting scales that image bilinearly to fit, keeps the result as a cached bitmap and centres it
 * on black. The cache is dropped on a resize or a new picture.
 */
#include "tools/picture_area_view.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "tools/grey_picture.h"

namespace tools {

CPictureAreaView::CPictureAreaView(wxWindow* parent, int id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(320, 240), wxBORDER_SUNKEN) {
  // wxAutoBufferedPaintDC needs this paint background style; the handler clears the window itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CPictureAreaView::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    // The cached bitmap fits the old size, so it is dropped; Skip lets wxWidgets handle the resize
    // as well.
    scaled_ = wxBitmap();
    Refresh();
    event.Skip();
  });
}

void CPictureAreaView::ShowPicture(const GreyPicture* picture) {
  image_ = wxImage();
  scaled_ = wxBitmap();
  if (picture && picture->Width() > 0 && picture->Height() > 0) {
    const int width = picture->Width();
    const int height = picture->Height();
    // The image is not cleared, since the loop below writes every pixel.
    image_.Create(width, height, false);
    unsigned char* rgb = image_.GetData();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned char grey = picture->Pixel(x, y);
        rgb[0] = rgb[1] = rgb[2] = grey;
        rgb += 3;
      }
    }
  }
  Refresh();
}

void CPictureAreaView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  if (!image_.IsOk()) return;
  const wxSize area = GetClientSize();
  if (area.x <= 0 || area.y <= 0) return;
  // A 640 x 480 picture in a 320 x 300 area: scale min(0.5, 0.625) = 0.5 gives 320 x 240, drawn at
  // 0,30.
  const double scale = std::min(static_cast<double>(area.x) / image_.GetWidth(),
                                static_cast<double>(area.y) / image_.GetHeight());
  const int width = std::max(1, static_cast<int>(image_.GetWidth() * scale));
  const int height = std::max(1, static_cast<int>(image_.GetHeight() * scale));
  if (!scaled_.IsOk() || scaled_.GetWidth() != width || scaled_.GetHeight() != height) {
    scaled_ = wxBitmap(image_.Scale(width, height, wxIMAGE_QUALITY_BILINEAR));
  }
  dc.DrawBitmap(scaled_, (area.x - width) / 2, (area.y - height) / 2);
}

}  // namespace tools
