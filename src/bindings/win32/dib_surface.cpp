#include "bindings/win32/dib_surface.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "bindings/win32/monitors.h"

namespace halvick::win32 {

// The backing image: a top-down 32-bit DIB section, selected into a memory DC for drawing the
// picture into it; presents put its bits straight on the window's DC.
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

// The picture: a bitmap read from file, selected into a memory DC.
struct DibSurface::Picture {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Previous = nullptr;
  int Width = 0;
  int Height = 0;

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

DibSurface::DibSurface() : RasterSurface(kDibRgb), picture_(std::make_unique<Picture>()) {}

DibSurface::~DibSurface() = default;

void DibSurface::Resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!backing_ || backing_->Width != width || backing_->Height != height) {
    backing_ = std::make_unique<Backing>(width, height);
  }
  // 32-bit rows need no padding. Without memory nothing is drawn, and the maze is still laid
  // out on the window's size.
  AttachPixels(backing_->Bits, width, backing_->Bits ? width : 0, backing_->Bits ? height : 0,
               LogicalLength(width), LogicalLength(height));
}

std::optional<PictureSize> DibSurface::ReadPicture(const std::string& path) {
  auto bitmap =
      static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return std::nullopt;
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) {
    DeleteObject(bitmap);
    return std::nullopt;
  }
  picture_->Replace(bitmap, info.bmWidth, std::abs(info.bmHeight));
  return PictureSize{picture_->Width, picture_->Height};
}

void DibSurface::DrawPicture(PixelRect place) {
  if (!backing_ || !backing_->Bits || !picture_->Bitmap) return;
  HDC source = picture_->At(place.Right - place.Left, place.Bottom - place.Top);
  if (!source) return;
  BitBlt(backing_->Dc, place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top,
         source, 0, 0, SRCCOPY);
  // The raster writes the section's bits directly: GDI's drawing must be done first.
  GdiFlush();
}

void DibSurface::PaintRegion(void* dcHandle, int left, int top, int right, int bottom) {
  const Raster& raster = PixelsRaster();
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, raster.Width());
  bottom = std::min(bottom, raster.Height());
  if (left >= right || top >= bottom || !backing_ || !backing_->Bits) return;
  // The rows of the rectangle as a top-down DIB of their own, the section's full width: its
  // source is then the whole of those rows, whichever corner the system counts from.
  const int rows = bottom - top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = backing_->Width;
  info.bmiHeader.biHeight = -rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(static_cast<HDC>(dcHandle), left, top, static_cast<DWORD>(right - left),
                    static_cast<DWORD>(rows), left, 0, 0, static_cast<UINT>(rows),
                    backing_->Bits + static_cast<std::ptrdiff_t>(top) * backing_->Width, &info,
                    DIB_RGB_COLORS);
}

FrameHost::Duration DibSurface::Frame() const {
  return window_ ? MonitorFrame(window_) : FrameHost::Duration::zero();
}

void DibSurface::Present() {
  if (!HasDirty() || !window_) return;
  HDC dc = GetDC(static_cast<HWND>(window_));
  if (!dc) return;
  const PixelRect dirty = PixelRaster()->TakeDirty();
  PaintRegion(dc, dirty.Left, dirty.Top, dirty.Right, dirty.Bottom);
  ReleaseDC(static_cast<HWND>(window_), dc);
}

}  // namespace halvick::win32
