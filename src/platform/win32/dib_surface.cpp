/*
 * Drawing goes into a 32-bit image in memory and reaches the window later. Lines, boxes and clears
 * all end in Fill, which clips, writes pixels and widens one dirty rectangle. Present copies that
 * rectangle to the window and then empties it. The picture is never drawn into the image:
 * PaintRegion lays it over the copy, so moving or hiding it needs only the old and new areas
 * marked, with nothing drawn again. Resize has to succeed before drawing has any effect.
 */
#include "platform/win32/dib_surface.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace halvick::win32 {

namespace {

// 0x00BBGGRR to the DIB section's 0x00RRGGBB.
std::uint32_t DibPixel(Color color) {
  // Red and blue trade places while green stays: 0x00FF8040 becomes 0x004080FF.
  const auto c = static_cast<std::uint32_t>(color);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Whole(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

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
    // Bits stays null unless both handles exist; Resize reads that as failure.
    if (Dc && Bitmap) {
      Previous = SelectObject(Dc, Bitmap);
      Bits = static_cast<std::uint32_t*>(bits);
    }
  }
  ~Backing() {
    // A bitmap cannot be deleted while a DC holds it, so the original one is selected back first.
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

  // Takes ownership of the bitmap, which Release later deletes. Position and visibility carry over
  // from the previous picture.
  void Replace(HBITMAP bitmap, int width, int height) {
    Release();
    Dc = CreateCompatibleDC(nullptr);
    Bitmap = bitmap;
    Previous = SelectObject(Dc, Bitmap);
    Width = width;
    Height = height;
  }
  void Release() {
    if (Previous) SelectObject(Dc, Previous);
    if (Bitmap) DeleteObject(Bitmap);
    if (Dc) DeleteDC(Dc);
    // Cleared because Release runs again from the next Replace or the destructor, and a null
    // Bitmap also means "no picture" to the painting code.
    Dc = nullptr;
    Bitmap = nullptr;
    Previous = nullptr;
  }
  ~Picture() { Release(); }
};

DibSurface::DibSurface() : picture_(std::make_unique<Picture>()) {}

DibSurface::~DibSurface() = default;

void DibSurface::CoverScreen() {
  if (cover_) cover_();
}

void DibSurface::Resize(int width, int height) {
  if (backing_ && backing_->Width == width && backing_->Height == height) return;
  backing_ = std::make_unique<Backing>(width, height);
  // Without pixels the size becomes 0 x 0, so the clipping in Fill and PaintRegion rejects every
  // rectangle and the null Bits is never touched.
  width_ = backing_->Bits ? width : 0;
  height_ = backing_->Bits ? height : 0;
  Fill(0, 0, width_, height_, backColor_);
  MarkDirty(0, 0, width_, height_);
}

void DibSurface::SetBackColor(Color color) {
  backColor_ = color;
  if (backChanged_) backChanged_();
}

// Discards what was drawn: the background goes down first, then the paint callback draws over it.
void DibSurface::Refresh() {
  Fill(0, 0, width_, height_, backColor_);
  MarkDirty(0, 0, width_, height_);
  if (paint_) paint_();
}

void DibSurface::Fill(int left, int top, int right, int bottom, Color color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  const std::uint32_t pixel = DibPixel(color);
  for (int y = top; y < bottom; ++y) {
    // width_ serves as the row pitch because 32-bit pixels leave no padding at the end of a DIB
    // row.
    std::uint32_t* row = backing_->Bits + static_cast<std::ptrdiff_t>(y) * width_;
    std::fill(row + left, row + right, pixel);
  }
  MarkDirty(left, top, right, bottom);
}

// Keeps one bounding rectangle, not a list: marking columns [0, 10) and then [50, 60) leaves [0,
// 60), with the gap copied too. Coordinates may lie outside the surface, since PaintRegion clips
// them.
void DibSurface::MarkDirty(int left, int top, int right, int bottom) {
  if (left >= right || top >= bottom) return;
  // An empty rectangle is replaced, not merged, because its old top and bottom may be left over
  // from before the last Present.
  if (dirtyLeft_ >= dirtyRight_) {
    dirtyLeft_ = left;
    dirtyTop_ = top;
    dirtyRight_ = right;
    dirtyBottom_ = bottom;
    return;
  }
  dirtyLeft_ = std::min(dirtyLeft_, left);
  dirtyTop_ = std::min(dirtyTop_, top);
  dirtyRight_ = std::max(dirtyRight_, right);
  dirtyBottom_ = std::max(dirtyBottom_, bottom);
}

void DibSurface::DrawLine(float x1, float y1, float x2, float y2, Color color) {
  int ax = Whole(x1), ay = Whole(y1), bx = Whole(x2), by = Whole(y2);
  if (ax == bx || ay == by) {
    // Both end points are covered.
    Fill(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1, color);
    return;
  }
  // Not asked for by the core; drawn point by point for completeness, both ends included.
  const int steps = std::max(std::abs(bx - ax), std::abs(by - ay));
  for (int i = 0; i <= steps; ++i) {
    const int x = ax + static_cast<int>(std::lround(static_cast<double>(bx - ax) * i / steps));
    const int y = ay + static_cast<int>(std::lround(static_cast<double>(by - ay) * i / steps));
    Fill(x, y, x + 1, y + 1, color);
  }
}

void DibSurface::DrawBox(float x, float y, float dx, float dy, Color color) {
  // The far edge is rounded, not the size, so boxes that share an edge neither gap nor overlap: x
  // 0.4 with dx 1.2 covers columns 0 and 1, and a box starting at 1.6 begins at column 2. Negative
  // extents are put in order below.
  const int ax = Whole(x), ay = Whole(y), bx = Whole(x + dx), by = Whole(y + dy);
  Fill(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), color);
}

std::optional<PictureSize> DibSurface::LoadPicture(const std::string& path) {
  auto bitmap =
      static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  // Both failure returns come before Replace, so the earlier picture stays in place.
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

// Setters call this before and after a change: the first call marks the area being left, the
// second the area now covered. A hidden or absent picture marks nothing.
void DibSurface::MarkPictureDirty() {
  if (!picture_->Visible || !picture_->Bitmap) return;
  MarkDirty(picture_->Left, picture_->Top, picture_->Left + picture_->Width,
            picture_->Top + picture_->Height);
}

void DibSurface::SetPictureTop(float top) {
  MarkPictureDirty();
  // Floor keeps steps even across zero: -0.5 gives -1, where a plain cast would give 0.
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
  RECT client{};
  GetClientRect(static_cast<HWND>(window_), &client);
  return {static_cast<double>(client.right - client.left) * 15,
          static_cast<double>(client.bottom - client.top) * 15, 15, 15};
}

void DibSurface::PaintRegion(void* dcHandle, int left, int top, int right, int bottom) {
  auto dc = static_cast<HDC>(dcHandle);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom || !backing_) return;
  BitBlt(dc, left, top, right - left, bottom - top, backing_->Dc, left, top, SRCCOPY);
  const Picture& picture = *picture_;
  if (!picture.Visible || !picture.Bitmap) return;
  const int pl = std::max(left, picture.Left), pt = std::max(top, picture.Top);
  const int pr = std::min(right, picture.Left + picture.Width);
  const int pb = std::min(bottom, picture.Top + picture.Height);
  if (pl >= pr || pt >= pb) return;
  // The source offset skips the part cut off: with Left at -5 and the region starting at 0,
  // copying starts at picture column 5.
  BitBlt(dc, pl, pt, pr - pl, pb - pt, picture.Dc, pl - picture.Left, pt - picture.Top, SRCCOPY);
}

void DibSurface::Present() {
  if (dirtyLeft_ >= dirtyRight_ || !window_) return;
  HDC dc = GetDC(static_cast<HWND>(window_));
  // Returning here keeps the dirty rectangle, so the next Present tries the same area again.
  if (!dc) return;
  PaintRegion(dc, dirtyLeft_, dirtyTop_, dirtyRight_, dirtyBottom_);
  ReleaseDC(static_cast<HWND>(window_), dc);
  dirtyLeft_ = dirtyRight_ = 0;
}

}  // namespace halvick::win32
