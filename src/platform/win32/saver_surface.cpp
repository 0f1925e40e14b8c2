/*
 * Runs the saver's windows and its drawing: a topmost popup on the primary monitor, plain ones on
 * the others, and a memory bitmap that the drawing goes to. Fill is the one routine that writes
 * the image's pixels; it grows a single dirty rectangle, which Present copies to the window
 * through PaintRegion with the picture on top. Messages of all these windows reach WindowProc,
 * which finds the object stored with the window and passes them to Handle, where input becomes
 * calls on the program's saver. Create must succeed before CoverScreen and Show, which use its
 * window, and nothing is copied until Resize has made an image.
 */
#include "platform/win32/saver_surface.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "host/program.h"
#include "host/saver_window.h"

namespace halvick::win32 {

namespace {

constexpr char kSaverClass[] = "HalvickMazeSaver";
constexpr char kMonitorClass[] = "HalvickMazeMonitor";

// 0x00BBGGRR to the DIB section's 0x00RRGGBB.
std::uint32_t DibPixel(Color color) {
  // Swaps the outer two bytes and drops the top one: 0x00112233 becomes 0x00332211.
  const auto c = static_cast<std::uint32_t>(color);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Whole(float value) { return static_cast<int>(std::lround(value)); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The last argument of CreateWindowExA arrives here; storing it lets every later message find
  // its object.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* surface = reinterpret_cast<SaverSurface*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is stored
  // yet.
  if (!surface) return DefWindowProcA(window, message, wParam, lParam);
  return surface->Handle(window, message, wParam, lParam);
}

struct MonitorList {
  std::vector<RECT> Others;  // every monitor but the primary one
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
  // The primary monitor holds the origin of the virtual screen's coordinates.
  if (!(rect->left <= 0 && 0 < rect->right && rect->top <= 0 && 0 < rect->bottom)) {
    reinterpret_cast<MonitorList*>(list)->Others.push_back(*rect);
  }
  // TRUE keeps the enumeration going to the next monitor.
  return TRUE;
}

// Every monitor but the primary one. EnumDisplayMonitors is looked up by name: the first
// consumer systems have a single screen and lack it.
std::vector<RECT> OtherMonitors() {
  using EnumProc = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
  MonitorList list;
  HMODULE user32 = GetModuleHandleA("user32.dll");
  const auto enumerate = user32 ? reinterpret_cast<EnumProc>(reinterpret_cast<void*>(
                                      GetProcAddress(user32, "EnumDisplayMonitors")))
                                : nullptr;
  // The callbacks run before this call returns, so they may write to the local list. Without the
  // function the list stays empty, as with a single screen.
  if (enumerate) enumerate(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
  return list.Others;
}

}  // namespace

// The backing image: a top-down 32-bit DIB section selected into a memory DC.
struct SaverSurface::Backing {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Previous = nullptr;
  // Points into Bitmap's own memory, valid only as long as Bitmap. Null when the DC or the bitmap
  // could not be made.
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
    // The bitmap has to leave the DC before it can be deleted.
    if (Previous) SelectObject(Dc, Previous);
    if (Bitmap) DeleteObject(Bitmap);
    if (Dc) DeleteDC(Dc);
  }
  Backing(const Backing&) = delete;
  Backing& operator=(const Backing&) = delete;
};

// The picture control: a bitmap loaded from file, selected into a memory DC.
struct SaverSurface::Picture {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Previous = nullptr;
  int Width = 0;
  int Height = 0;
  int Left = 0;
  int Top = 0;
  bool Visible = false;

  // Becomes the owner of the bitmap. Place and visibility carry over from the picture before.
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
    // With the handles cleared, Release can run again from the destructor without freeing anything
    // twice.
    Dc = nullptr;
    Bitmap = nullptr;
    Previous = nullptr;
  }
  ~Picture() { Release(); }
};

SaverSurface::SaverSurface(Program& program, void* instance)
    : program_(program), instance_(instance), picture_(std::make_unique<Picture>()) {}

SaverSurface::~SaverSurface() {
  // These windows are owned by window_, and destroying an owner destroys what it owns, so they go
  // first while their handles are valid. DestroyWindow sends messages that come back to Handle, so
  // this must happen while the members still exist.
  for (void* monitor : monitorWindows_) DestroyWindow(static_cast<HWND>(monitor));
  if (window_) DestroyWindow(static_cast<HWND>(window_));
  if (backBrush_) DeleteObject(static_cast<HBRUSH>(backBrush_));
}

bool SaverSurface::Create() {
  auto* instance = static_cast<HINSTANCE>(instance_);
  WNDCLASSA saverClass{};
  saverClass.style = CS_HREDRAW | CS_VREDRAW;
  saverClass.lpfnWndProc = WindowProc;
  saverClass.hInstance = instance;
  saverClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  saverClass.lpszClassName = kSaverClass;  // no cursor of its own
  // The result is not looked at: without the class, CreateWindowExA below fails and Create returns
  // false.
  RegisterClassA(&saverClass);
  // Differs from the saver's class only in its name. Both share WindowProc, and Handle tells the
  // windows apart by comparing with window_.
  WNDCLASSA monitorClass = saverClass;
  monitorClass.lpszClassName = kMonitorClass;
  RegisterClassA(&monitorClass);

  // A topmost popup without border or taskbar button; Form_Load places it over the screen.
  constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  const std::string title(kSaverWindowTitle);
  // Passing this is what gives WindowProc its object. Handle already runs during the call, before
  // window_ holds the new handle.
  window_ = CreateWindowExA(kExStyle, kSaverClass, title.c_str(), WS_POPUP, 0, 0,
                            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                            nullptr, instance, this);
  if (!window_) return false;
  for (const RECT& rect : OtherMonitors()) {
    // Owned by the saver window, which keeps it above that window. One that cannot be made is left
    // out and the saver still starts.
    HWND monitor = CreateWindowExA(kExStyle, kMonitorClass, "", WS_POPUP, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top,
                                   static_cast<HWND>(window_), nullptr, instance, this);
    if (monitor) monitorWindows_.push_back(monitor);
  }
  return true;
}

void SaverSurface::Show() {
  // The pointer's place is noted before the windows appear, so the move message the system sends
  // on showing them matches it and does not count as a move.
  POINT cursor{};
  if (GetCursorPos(&cursor)) {
    lastMouseX_ = cursor.x;
    lastMouseY_ = cursor.y;
  }
  // SW_SHOWNA shows them without activating them; the activation is left to the saver window,
  // shown after them.
  for (void* monitor : monitorWindows_) ShowWindow(static_cast<HWND>(monitor), SW_SHOWNA);
  ShowWindow(static_cast<HWND>(window_), SW_SHOW);
  SetForegroundWindow(static_cast<HWND>(window_));
  // Paints at once instead of waiting for the message loop to get to WM_PAINT.
  UpdateWindow(static_cast<HWND>(window_));
}

void SaverSurface::CoverScreen() {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // Placed at the origin, which is the primary monitor's corner. The image must get the same size,
  // hence the Resize that follows.
  SetWindowPos(static_cast<HWND>(window_), HWND_TOPMOST, 0, 0, width, height, SWP_NOACTIVATE);
  Resize(width, height);
}

void SaverSurface::Resize(int width, int height) {
  // An image of the right size is kept with what is drawn on it.
  if (backing_ && backing_->Width == width && backing_->Height == height) return;
  backing_ = std::make_unique<Backing>(width, height);
  // Without a bitmap the size becomes 0 x 0, so Fill and PaintRegion clip everything away and the
  // null Bits is not touched.
  width_ = backing_->Bits ? width : 0;
  height_ = backing_->Bits ? height : 0;
  Fill(0, 0, width_, height_, backColor_);
  MarkDirty(0, 0, width_, height_);
}

void SaverSurface::SetBackColor(Color color) {
  backColor_ = color;
  // The object owns the brush, so the old one is deleted before its handle is replaced.
  if (backBrush_) DeleteObject(static_cast<HBRUSH>(backBrush_));
  backBrush_ = CreateSolidBrush(static_cast<COLORREF>(color & 0xFFFFFF));
  // The other monitors repaint with the new brush at their next WM_PAINT. The saver's image keeps
  // its old background until it is cleared again.
  for (void* monitor : monitorWindows_) InvalidateRect(static_cast<HWND>(monitor), nullptr, TRUE);
}

void SaverSurface::Refresh() {
  Fill(0, 0, width_, height_, backColor_);
  MarkDirty(0, 0, width_, height_);
  // The clearing removed the drawing, so the saver draws it again over the background.
  program_.Saver().Form_Paint();
}

// Right and bottom are exclusive. Clipping keeps writes inside the bitmap: columns -5 to 10 fill 0
// to 9, and a rectangle wholly outside does nothing.
void SaverSurface::Fill(int left, int top, int right, int bottom, Color color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  const std::uint32_t pixel = DibPixel(color);
  for (int y = top; y < bottom; ++y) {
    // Rows of 32-bit pixels have no padding, so row y starts y * width_ pixels in.
    std::uint32_t* row = backing_->Bits + static_cast<std::ptrdiff_t>(y) * width_;
    std::fill(row + left, row + right, pixel);
  }
  MarkDirty(left, top, right, bottom);
}

void SaverSurface::MarkDirty(int left, int top, int right, int bottom) {
  if (left >= right || top >= bottom) return;
  // An empty width means nothing is dirty. Testing it alone is enough, because empty rectangles
  // were turned away above.
  if (dirtyLeft_ >= dirtyRight_) {
    dirtyLeft_ = left;
    dirtyTop_ = top;
    dirtyRight_ = right;
    dirtyBottom_ = bottom;
    return;
  }
  // Grows to the box around both areas: (0, 0, 10, 10) and (100, 100, 110, 110) make (0, 0, 110,
  // 110), so the space between is copied too.
  dirtyLeft_ = std::min(dirtyLeft_, left);
  dirtyTop_ = std::min(dirtyTop_, top);
  dirtyRight_ = std::max(dirtyRight_, right);
  dirtyBottom_ = std::max(dirtyBottom_, bottom);
}

void SaverSurface::DrawLine(float x1, float y1, float x2, float y2, Color color) {
  int ax = Whole(x1), ay = Whole(y1), bx = Whole(x2), by = Whole(y2);
  if (ax == bx || ay == by) {
    // Both end points are covered.
    Fill(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1, color);
    return;
  }
  // Not asked for by the core; drawn point by point for completeness, both ends included.
  const int steps = std::max(std::abs(bx - ax), std::abs(by - ay));
  // The end points differ in both directions here, so steps is at least 1 and the division holds.
  // From (0, 0) to (4, 2) the points are (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
  for (int i = 0; i <= steps; ++i) {
    const int x = ax + static_cast<int>(std::lround(static_cast<double>(bx - ax) * i / steps));
    const int y = ay + static_cast<int>(std::lround(static_cast<double>(by - ay) * i / steps));
    Fill(x, y, x + 1, y + 1, color);
  }
}

void SaverSurface::DrawBox(float x, float y, float dx, float dy, Color color) {
  // Both corners are rounded, not the size, so that adjoining boxes meet: a box from 0.4 with
  // width 1.2 ends at 2, where one starting at 1.6 begins. Negative extents are put in order by
  // min and max.
  const int ax = Whole(x), ay = Whole(y), bx = Whole(x + dx), by = Whole(y + dy);
  Fill(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), color);
}

std::optional<PictureSize> SaverSurface::LoadPicture(const std::string& path) {
  auto bitmap =
      static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return std::nullopt;
  BITMAP info{};
  // The bitmap is not yet owned by picture_, so it is deleted here; the earlier picture remains.
  if (!GetObjectA(bitmap, sizeof info, &info)) {
    DeleteObject(bitmap);
    return std::nullopt;
  }
  // The area of the old picture, then that of the new one, which may be larger or smaller.
  MarkPictureDirty();
  picture_->Replace(bitmap, info.bmWidth, std::abs(info.bmHeight));
  MarkPictureDirty();
  return PictureSize{picture_->Width, picture_->Height};
}

void SaverSurface::MarkPictureDirty() {
  if (!picture_->Visible || !picture_->Bitmap) return;
  // May reach beyond the image; PaintRegion clips it when it is copied.
  MarkDirty(picture_->Left, picture_->Top, picture_->Left + picture_->Width,
            picture_->Top + picture_->Height);
}

void SaverSurface::SetPictureTop(float top) {
  MarkPictureDirty();
  // floor keeps the movement even across zero: -0.5 becomes -1, not 0.
  picture_->Top = static_cast<int>(std::floor(top));
  MarkPictureDirty();
}

void SaverSurface::SetPictureLeft(float left) {
  MarkPictureDirty();
  picture_->Left = static_cast<int>(std::floor(left));
  MarkPictureDirty();
}

void SaverSurface::SetPictureVisible(bool visible) {
  MarkPictureDirty();
  picture_->Visible = visible;
  MarkPictureDirty();
}

WindowMetrics SaverSurface::Metrics() const {
  RECT client{};
  GetClientRect(static_cast<HWND>(window_), &client);
  // One pixel counts as 15 units: a client area 1024 pixels wide is reported as 15360.
  return {static_cast<double>(client.right - client.left) * 15,
          static_cast<double>(client.bottom - client.top) * 15, 15, 15};
}

void SaverSurface::PaintRegion(void* dcHandle, int left, int top, int right, int bottom) {
  auto dc = static_cast<HDC>(dcHandle);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom || !backing_) return;
  // The image goes first, as the picture has to cover it. The picture itself is not written into
  // the image.
  BitBlt(dc, left, top, right - left, bottom - top, backing_->Dc, left, top, SRCCOPY);
  const Picture& picture = *picture_;
  if (!picture.Visible || !picture.Bitmap) return;
  // Only the overlap of region and picture is copied. For a picture at 100 and a region from 150,
  // the source starts at its column 50.
  const int pl = std::max(left, picture.Left), pt = std::max(top, picture.Top);
  const int pr = std::min(right, picture.Left + picture.Width);
  const int pb = std::min(bottom, picture.Top + picture.Height);
  if (pl >= pr || pt >= pb) return;
  BitBlt(dc, pl, pt, pr - pl, pb - pt, picture.Dc, pl - picture.Left, pt - picture.Top, SRCCOPY);
}

void SaverSurface::Present() {
  if (dirtyLeft_ >= dirtyRight_ || !window_) return;
  HDC dc = GetDC(static_cast<HWND>(window_));
  if (!dc) return;
  PaintRegion(dc, dirtyLeft_, dirtyTop_, dirtyRight_, dirtyBottom_);
  ReleaseDC(static_cast<HWND>(window_), dc);
  // Emptied only after the copy, so a missing window or DC leaves the area for the next call. Top
  // and bottom need no reset: MarkDirty overwrites them when the width is empty.
  dirtyLeft_ = dirtyRight_ = 0;
}

std::intptr_t SaverSurface::Handle(void* windowHandle, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  auto window = static_cast<HWND>(windowHandle);
  SaverWindow& saver = program_.Saver();
  const bool ended = program_.Ended();
  // The messages in this first switch are handled even after the program has ended; those in the
  // second reach the saver only while it runs.
  switch (message) {
    case WM_ERASEBKGND:
      // Reports the background as erased, so the system does not clear the window before WM_PAINT
      // and cause a flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming.
      HDC dc = BeginPaint(window, &paint);
      if (window == window_) {
        PaintRegion(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                    paint.rcPaint.bottom);
      } else if (backBrush_) {
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(backBrush_));
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SETCURSOR:
      // The saver window shows no cursor image of its own.
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      // The message is not passed on, because DefWindowProcA would destroy the window; the saver
      // decides whether to close.
      if (!ended) saver.RequestClose();
      return 0;
    // The system uses the low four bits of wParam itself, so they are masked off before the
    // comparison.
    case WM_SYSCOMMAND:
      // A saver that runs is not started again, and closes only the way it decides.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        if (!ended) saver.RequestClose();
        return 0;
      }
      break;
    default:
      break;
  }
  if (ended) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
    // Keys pressed together with Alt arrive as the SYS variants. Returning 0 keeps DefWindowProcA
    // from acting on them as well.
    case WM_SYSKEYDOWN:
      saver.Form_KeyDown();
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      saver.Form_KeyPress();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      saver.Form_MouseDown();
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      saver.Form_Click();
      return 0;
    case WM_MOUSEMOVE: {
      // The system also sends a move when a window appears or the cursor changes over a
      // pointer that stays put: only a change of position is a move.
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // Each window counts from its own corner; screen coordinates make positions comparable
      // across monitors. Client column 10 of a window at 1920 is 1930.
      ClientToScreen(window, &point);
      if (point.x == lastMouseX_ && point.y == lastMouseY_) return 0;
      lastMouseX_ = point.x;
      lastMouseY_ = point.y;
      saver.Form_MouseMove();
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace halvick::win32
