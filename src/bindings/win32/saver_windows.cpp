#include "bindings/win32/saver_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "host/program.h"
#include "host/saver_window.h"
#include "bindings/win32/dib_surface.h"
#include "bindings/win32/dpi.h"

namespace halvick::win32 {

namespace {

constexpr char kSaverClass[] = "HalvickMazeSaver";
constexpr char kMonitorClass[] = "HalvickMazeMonitor";

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* windows = reinterpret_cast<SaverWindows*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!windows) return DefWindowProcA(window, message, wParam, lParam);
  return windows->Handle(window, message, wParam, lParam);
}

struct MonitorList {
  std::vector<RECT> Others;  // every monitor but the primary one
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
  // The primary monitor holds the origin of the virtual screen's coordinates.
  if (!(rect->left <= 0 && 0 < rect->right && rect->top <= 0 && 0 < rect->bottom)) {
    reinterpret_cast<MonitorList*>(list)->Others.push_back(*rect);
  }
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
  if (enumerate) enumerate(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
  return list.Others;
}

}  // namespace

SaverWindows::SaverWindows(Program& program, DibSurface& surface, void* instance)
    : program_(program), surface_(surface), instance_(instance) {
  surface_.SetCoverHandler([this] { CoverScreen(); });
  surface_.SetBackColorHandler([this] { BackColorChanged(); });
}

SaverWindows::~SaverWindows() {
  surface_.SetWindow(nullptr);
  surface_.SetCoverHandler(nullptr);
  surface_.SetBackColorHandler(nullptr);
  for (void* monitor : monitorWindows_) DestroyWindow(static_cast<HWND>(monitor));
  if (window_) DestroyWindow(static_cast<HWND>(window_));
  if (backBrush_) DeleteObject(static_cast<HBRUSH>(backBrush_));
}

bool SaverWindows::Create() {
  auto* instance = static_cast<HINSTANCE>(instance_);
  WNDCLASSA saverClass{};
  saverClass.style = CS_HREDRAW | CS_VREDRAW;
  saverClass.lpfnWndProc = WindowProc;
  saverClass.hInstance = instance;
  saverClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  saverClass.lpszClassName = kSaverClass;  // no cursor of its own
  RegisterClassA(&saverClass);
  WNDCLASSA monitorClass = saverClass;
  monitorClass.lpszClassName = kMonitorClass;
  RegisterClassA(&monitorClass);

  // A topmost popup without border or taskbar button; Form_Load places it over the screen.
  constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  const std::string title(kSaverWindowTitle);
  window_ = CreateWindowExA(kExStyle, kSaverClass, title.c_str(), WS_POPUP, 0, 0,
                            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                            nullptr, instance, this);
  if (!window_) return false;
  surface_.SetWindow(window_);
  for (const RECT& rect : OtherMonitors()) {
    HWND monitor = CreateWindowExA(kExStyle, kMonitorClass, "", WS_POPUP, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top,
                                   static_cast<HWND>(window_), nullptr, instance, this);
    if (monitor) monitorWindows_.push_back(monitor);
  }
  return true;
}

void SaverWindows::Show() {
  POINT cursor{};
  if (GetCursorPos(&cursor)) program_.Saver().PointerAt(cursor.x, cursor.y);
  for (void* monitor : monitorWindows_) ShowWindow(static_cast<HWND>(monitor), SW_SHOWNA);
  ShowWindow(static_cast<HWND>(window_), SW_SHOW);
  SetForegroundWindow(static_cast<HWND>(window_));
  UpdateWindow(static_cast<HWND>(window_));
}

void SaverWindows::CoverScreen() {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(static_cast<HWND>(window_), HWND_TOPMOST, 0, 0, width, height, SWP_NOACTIVATE);
  // The manifest makes the process aware of each monitor's DPI, so the size is in device
  // pixels; the maze is drawn at the monitor's resolution.
  surface_.SetScale(static_cast<double>(WindowDpi(window_)) / kBaseDpi);
  surface_.Resize(width, height);
}

void SaverWindows::BackColorChanged() {
  if (backBrush_) DeleteObject(static_cast<HBRUSH>(backBrush_));
  backBrush_ = CreateSolidBrush(static_cast<COLORREF>(surface_.BackColor() & 0xFFFFFF));
  for (void* monitor : monitorWindows_) InvalidateRect(static_cast<HWND>(monitor), nullptr, TRUE);
}

std::intptr_t SaverWindows::Handle(void* windowHandle, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  auto window = static_cast<HWND>(windowHandle);
  SaverWindow& saver = program_.Saver();
  const bool ended = program_.Ended();
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      if (window == window_) {
        surface_.PaintRegion(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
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
      if (!ended) saver.RequestClose();
      return 0;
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
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ClientToScreen(window, &point);
      saver.Form_MouseMove(point.x, point.y);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace halvick::win32
