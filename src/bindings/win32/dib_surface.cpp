#include "bindings/win32/dib_surface.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace halvick::win32 {

// The backing image: a top-down 32-bit DIB section selected into a memory DC.
struct DibSurface::Backing {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Previous = nullptr;
  std::uint32_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;

  Backing(int width, int height) : Width(width), Height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Dc = CreateCompatibleDC(nullptr);
    Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (Dc && Bitmap) {
      Previous = SelectObject(Dc, Bitmap);
      Bits = static_cast<std::uint32_t*>(bits);
    }
  }
  ~Backing() {
    if (Previous) SelectObject(Dc, Previous);
    if (Bitmap) DeleteObject(Bitmap);
    if (Dc) DeleteDC(Dc);
  }
  Backing(const Backing&) = delete;
  Backing& operator=(const Backing&) = delete;
};

// The picture control: a bitmap loaded from file, selected into a memory DC.
struct DibSurface::Picture {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Previous = nullptr;
  int Width = 0;
  int Height = 0;
  int Left = 0;
  int Top = 0;
  bool Visible = false;

  void Replace(HBITMAP bitmap, int width, int height) {
    Release();
    Dc = CreateCompatibleDC(nullptr);
    Bitmap = bitmap;
    Previous = SelectObject(Dc, Bitmap);
    Width = width;
    Height = height;
  }
  void Release() {
    ReleaseScaled();
    if (Previous) SelectObject(Dc, Previous);
    if (Bitmap) DeleteObject(Bitmap);
    if (Dc) DeleteDC(Dc);
    Dc = nullptr;
    Bitmap = nullptr;
    Previous = nullptr;
  }
  ~Picture() { Release(); }

  // The picture at width x height device pixels, smoothly scaled, made once for that size;
  // the loaded one itself at its own size.
  HDC At(int width, int height) {
    if (width == Width && height == Height) return Dc;
    if (ScaledDc && width == ScaledWidth && height == ScaledHeight) return ScaledDc;
    ReleaseScaled();
    HDC screen = GetDC(nullptr);
    ScaledDc = CreateCompatibleDC(screen);
    ScaledBitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!ScaledDc || !ScaledBitmap) {
      ReleaseScaled();
      return nullptr;
    }
    ScaledPrevious = SelectObject(ScaledDc, ScaledBitmap);
    SetStretchBltMode(ScaledDc, HALFTONE);
    SetBrushOrgEx(ScaledDc, 0, 0, nullptr);
    StretchBlt(ScaledDc, 0, 0, width, height, Dc, 0, 0, Width, Height, SRCCOPY);
    ScaledWidth = width;
    ScaledHeight = height;
    return ScaledDc;
  }

 private:
  void ReleaseScaled() {
    if (ScaledPrevious) SelectObject(ScaledDc, ScaledPrevious);
    if (ScaledBitmap) DeleteObject(ScaledBitmap);
    if (ScaledDc) DeleteDC(ScaledDc);
    ScaledDc = nullptr;
    ScaledBitmap = nullptr;
    ScaledPrevious = nullptr;
  }

  HDC ScaledDc = nullptr;
  HBITMAP ScaledBitmap = nullptr;
  HGDIOBJ ScaledPrevious = nullptr;
  int ScaledWidth = 0;
  int ScaledHeight = 0;
};

DibSurface::DibSurface() : picture_(std::make_unique<Picture>()) { raster_.SetLayout(kDibRgb); }

DibSurface::~DibSurface() = default;

void DibSurface::CoverScreen() {
  if (cover_) cover_();
}

void DibSurface::Resize(int width, int height) {
  if (backing_ && backing_->Width == width && backing_->Height == height) return;
  backing_ = std::make_unique<Backing>(width, height);
  if (backing_->Bits) {
    raster_.Attach(backing_->Bits, width, width, height);  // 32-bit rows need no padding
  } else {
    raster_.Attach(nullptr, 0, 0, 0);
  }
  raster_.Fill(backColor_);
}

void DibSurface::SetBackColor(Color color) {
  backColor_ = color;
  if (backChanged_) backChanged_();
}

void DibSurface::Refresh() {
  raster_.Fill(backColor_);
  raster_.Paint(paint_);
}

void DibSurface::DrawLine(float x1, float y1, float x2, float y2, Color color) {
  raster_.DrawLine(x1, y1, x2, y2, color);
}

void DibSurface::DrawBox(float x, float y, float dx, float dy, Color color) {
  raster_.DrawBox(x, y, dx, dy, color);
}

std::optional<PictureSize> DibSurface::LoadPicture(const std::string& path) {
  auto bitmap =
      static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return std::nullopt;
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) {
    DeleteObject(bitmap);
    return std::nullopt;
  }
  MarkPictureDirty();
  picture_->Replace(bitmap, info.bmWidth, std::abs(info.bmHeight));
  MarkPictureDirty();
  return PictureSize{picture_->Width, picture_->Height};
}

PixelRect DibSurface::PictureRect() const {
  const auto device = [this](int logical) { return raster_.ToDevice(static_cast<float>(logical)); };
  return {device(picture_->Left), device(picture_->Top), device(picture_->Left + picture_->Width),
          device(picture_->Top + picture_->Height)};
}

void DibSurface::MarkPictureDirty() {
  if (!picture_->Visible || !picture_->Bitmap) return;
  raster_.MarkDirty(PictureRect());
}

void DibSurface::SetPictureTop(float top) {
  MarkPictureDirty();
  picture_->Top = static_cast<int>(std::floor(top));
  MarkPictureDirty();
}

void DibSurface::SetPictureLeft(float left) {
  MarkPictureDirty();
  picture_->Left = static_cast<int>(std::floor(left));
  MarkPictureDirty();
}

void DibSurface::SetPictureVisible(bool visible) {
  MarkPictureDirty();
  picture_->Visible = visible;
  MarkPictureDirty();
}

WindowMetrics DibSurface::Metrics() const {
  // The client area's device pixels as the logical pixels the maze is laid out on.
  RECT client{};
  GetClientRect(static_cast<HWND>(window_), &client);
  return {static_cast<double>(raster_.LogicalLength(client.right - client.left)) * 15,
          static_cast<double>(raster_.LogicalLength(client.bottom - client.top)) * 15, 15, 15};
}

void DibSurface::PaintRegion(void* dcHandle, int left, int top, int right, int bottom) {
  auto dc = static_cast<HDC>(dcHandle);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, raster_.Width());
  bottom = std::min(bottom, raster_.Height());
  if (left >= right || top >= bottom || !backing_) return;
  BitBlt(dc, left, top, right - left, bottom - top, backing_->Dc, left, top, SRCCOPY);
  Picture& picture = *picture_;
  if (!picture.Visible || !picture.Bitmap) return;
  const PixelRect place = PictureRect();
  const int pl = std::max(left, place.Left), pt = std::max(top, place.Top);
  const int pr = std::min(right, place.Right), pb = std::min(bottom, place.Bottom);
  if (pl >= pr || pt >= pb) return;
  HDC source = picture.At(place.Right - place.Left, place.Bottom - place.Top);
  if (source)
    BitBlt(dc, pl, pt, pr - pl, pb - pt, source, pl - place.Left, pt - place.Top, SRCCOPY);
}

void DibSurface::Present() {
  if (!raster_.HasDirty() || !window_) return;
  HDC dc = GetDC(static_cast<HWND>(window_));
  if (!dc) return;
  const PixelRect dirty = raster_.TakeDirty();
  PaintRegion(dc, dirty.Left, dirty.Top, dirty.Right, dirty.Bottom);
  ReleaseDC(static_cast<HWND>(window_), dc);
}

}  // namespace halvick::win32
