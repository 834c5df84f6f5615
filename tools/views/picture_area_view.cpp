/*
 * Turns one grey picture into an RGB wxImage once, then at paint time scales it to the zoom's size
 * and caches the result in scaled_ until that size changes. The bitmap is drawn centred and moved
 * by pan_, and each found code is outlined as a green quadrilateral whose corners are mapped
 * through ToWindow. A new picture, a zoom change or a resize drops the cache. A mouse drag moves
 * pan_ through Pan, and ClampPan keeps it within the picture's overhang.
 */
#include "tools/views/picture_area_view.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "tools/grey_picture.h"

namespace tools {
namespace {

const wxColour kOutlineColour(0, 200, 0);
constexpr int kOutlineWidth = 2;

}  // namespace

CPictureAreaView::CPictureAreaView(wxWindow* parent, int id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(320, 240), wxBORDER_SUNKEN) {
  // wxAutoBufferedPaintDC needs the paint background style, and the paint handler clears the whole
  // area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CPictureAreaView::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    // A resize changes the fit scale and the room left to pan, so the cached bitmap is dropped and
    // the pan is bounded again.
    scaled_ = wxBitmap();
    ClampPan();
    Refresh();
    event.Skip();
  });
  Bind(wxEVT_LEFT_DOWN, &CPictureAreaView::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CPictureAreaView::OnMouse, this);
  Bind(wxEVT_MOTION, &CPictureAreaView::OnMouse, this);
  // Ends the drag when another window takes the mouse, so that no release is awaited.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
}

void CPictureAreaView::ShowPicture(const GreyPicture* picture) {
  // All of the previous picture is reset, its codes included, so outlines never carry over. A null
  // or empty picture leaves image_ not Ok, which paints as black only.
  image_ = wxImage();
  scaled_ = wxBitmap();
  codes_.clear();
  pan_ = wxPoint();
  if (picture && picture->Width() > 0 && picture->Height() > 0) {
    const int width = picture->Width();
    const int height = picture->Height();
    // The image is not cleared, since the loop below writes every pixel.
    image_.Create(width, height, false);
    unsigned char* rgb = image_.GetData();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned char grey = picture->Pixel(x, y);
        // The data runs row by row at 3 bytes a pixel, and each byte takes the same grey.
        rgb[0] = rgb[1] = rgb[2] = grey;
        rgb += 3;
      }
    }
  }
  Refresh();
}

void CPictureAreaView::SetCodes(std::vector<FoundCode> codes) {
  codes_ = std::move(codes);
  Refresh();
}

void CPictureAreaView::SetZoom(PictureZoom zoom) {
  // The same zoom keeps the cached bitmap and the pan.
  if (zoom == zoom_) return;
  zoom_ = zoom;
  scaled_ = wxBitmap();
  pan_ = wxPoint();
  Refresh();
}

double CPictureAreaView::Scale() const {
  if (zoom_ == PictureZoom::kActual) return 1.0;
  if (zoom_ == PictureZoom::kDouble) return 2.0;
  // Fit takes the smaller of the two ratios, so the whole picture shows. For example, 640x480 in a
  // 320x300 area gives min(0.5, 0.625) = 0.5, drawn at 320x240.
  const wxSize area = GetClientSize();
  // Before any picture, or while the area has no size, the scale falls back to 1.
  if (!image_.IsOk() || area.x <= 0 || area.y <= 0) return 1.0;
  return std::min(static_cast<double>(area.x) / image_.GetWidth(),
                  static_cast<double>(area.y) / image_.GetHeight());
}

// The window position of the picture's top left corner: centred, then moved by the pan.
wxPoint CPictureAreaView::Origin() const {
  const wxSize area = GetClientSize();
  if (!image_.IsOk()) return {};
  const double scale = Scale();
  const int width = std::max(1, static_cast<int>(image_.GetWidth() * scale));
  const int height = std::max(1, static_cast<int>(image_.GetHeight() * scale));
  // For example, a 320x240 drawing in a 320x300 area starts at (0, 30) before the pan. A drawing
  // larger than the area gives a negative start.
  return wxPoint((area.x - width) / 2, (area.y - height) / 2) + pan_;
}

wxPoint CPictureAreaView::ToWindow(double x, double y) const {
  const double scale = Scale();
  const wxPoint origin = Origin();
  // Adding 0.5 aims at the pixel's centre. At scale 2, x = 3 lands 7 window pixels right of the
  // origin.
  return wxPoint(origin.x + static_cast<int>((x + 0.5) * scale),
                 origin.y + static_cast<int>((y + 0.5) * scale));
}

// A picture larger than the area may move until its edge meets the area's edge; a smaller one
// stays centred.
void CPictureAreaView::ClampPan() {
  if (!image_.IsOk()) {
    pan_ = wxPoint();
    return;
  }
  const wxSize area = GetClientSize();
  const double scale = Scale();
  // The slack is half the overhang. A 640-wide picture at 2:1 is 1280 wide in a 320 area, so the
  // slack is 480 and the origin can run from -960 to 0, with each edge reaching the area's edge.
  const int slackX = std::max(0, (static_cast<int>(image_.GetWidth() * scale) - area.x) / 2);
  const int slackY = std::max(0, (static_cast<int>(image_.GetHeight() * scale) - area.y) / 2);
  pan_.x = std::clamp(pan_.x, -slackX, slackX);
  pan_.y = std::clamp(pan_.y, -slackY, slackY);
}

void CPictureAreaView::Pan(int dx, int dy) {
  pan_ += wxPoint(dx, dy);
  ClampPan();
  Refresh();
}

void CPictureAreaView::OnMouse(wxMouseEvent& event) {
  if (event.LeftDown()) {
    dragging_ = true;
    // Each motion pans by its distance from the last position, and then the anchor moves there.
    dragFrom_ = event.GetPosition();
    // With the mouse captured, the drag keeps panning after the pointer leaves the window.
    if (!HasCapture()) CaptureMouse();
  } else if (event.LeftUp()) {
    dragging_ = false;
    if (HasCapture()) ReleaseMouse();
  } else if (event.Dragging() && dragging_) {
    const wxPoint to = event.GetPosition();
    Pan(to.x - dragFrom_.x, to.y - dragFrom_.y);
    dragFrom_ = to;
  }
  // The event goes on to other handlers.
  event.Skip();
}

void CPictureAreaView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(*wxBLACK_BRUSH);
  // The black fills the area around a picture smaller than the area.
  dc.Clear();
  if (!image_.IsOk()) return;
  const wxSize area = GetClientSize();
  if (area.x <= 0 || area.y <= 0) return;
  const double scale = Scale();
  const int width = std::max(1, static_cast<int>(image_.GetWidth() * scale));
  const int height = std::max(1, static_cast<int>(image_.GetHeight() * scale));
  // The picture is rescaled only when the drawn size changes, so repaints for a pan reuse the
  // bitmap.
  if (!scaled_.IsOk() || scaled_.GetWidth() != width || scaled_.GetHeight() != height) {
    // Enlarged pictures keep their pixels square, so that a technician sees the sensor's pixels.
    scaled_ = wxBitmap(image_.Scale(
        width, height, scale > 1.0 ? wxIMAGE_QUALITY_NEAREST : wxIMAGE_QUALITY_BILINEAR));
  }
  dc.DrawBitmap(scaled_, Origin());
  dc.SetPen(wxPen(kOutlineColour, kOutlineWidth));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  for (const FoundCode& code : codes_) {
    wxPoint corners[4];
    // Corners are in picture pixels, so the outlines follow the zoom and the pan.
    for (int i = 0; i < 4; ++i) corners[i] = ToWindow(code.corners[i].x, code.corners[i].y);
    dc.DrawPolygon(4, corners);
  }
}

}  // namespace tools
