#include "bindings/win32/saver_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>

#include "bindings/win32/dib_surface.h"
#include "bindings/win32/dpi.h"
#include "bindings/win32/monitors.h"
#include "host/monitor_mazes.h"
#include "host/program.h"
#include "host/saver_window.h"
#include "pacing/paced_yielder.h"

namespace halvick::win32 {

namespace {

constexpr char kSaverClass[] = "HalvickMazeSaver";
constexpr char kMonitorClass[] = "HalvickMazeMonitor";
// The timer of a new plan, on the saver window.
constexpr UINT_PTR kPlanTimer = 1;
constexpr UINT kPlanDelayMs = 100;
// Sent to a top-level window of a process aware of each monitor's DPI when its monitor's
// resolution changes (Windows 8.1 on); the new DPI in wParam's low word.
constexpr UINT kDpiChanged = 0x02E0;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* windows = reinterpret_cast<SaverWindows*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!windows) return DefWindowProcA(window, message, wParam, lParam);
  return windows->Handle(window, message, wParam, lParam);
}

// Puts the window over the place, above every other.
void PlaceWindow(void* window, const DesktopRect& place) {
  SetWindowPos(static_cast<HWND>(window), HWND_TOPMOST, place.Left, place.Top, place.Width,
               place.Height, SWP_NOACTIVATE);
}

}  // namespace

// A further maze's window: its own DIB surface under its own maze, and its presents.
class SaverWindows::MonitorWindow final : public ScreenPresenter {
 public:
  explicit MonitorWindow(void* window) : window_(window) { surface_.SetWindow(window); }

  // Over the area, with an image of its size at its scale, cleared to the colour given.
  void PlaceOn(const MazeArea& area, Color background) {
    area_ = area;
    PlaceWindow(window_, area.Place);
    surface_.SetBackColor(background);
    surface_.SetScale(area.Scale);
    surface_.Resize(area.Place.Width, area.Place.Height);
  }
  // Adds its maze to the mazes; false when none can be had (no strands, or the program has
  // ended). released runs once the maze has let go of the surface.
  bool Start(MonitorMazes& mazes, PacedYielder& yielder, std::function<void()> released) {
    maze_ = mazes.Add(surface_, *this, std::move(released));
    if (!maze_) return false;
    MonitorMaze* maze = maze_;
    surface_.SetPaintHandler([maze] { maze->Form_Paint(); });
    // On the maze's strand: the yielder goes back to the thread's own stack for the events.
    surface_.SetRefreshPoll(
        [&yielder, maze] { return yielder.PumpInput() && !maze->Engine().Interrupted(); });
    return true;
  }

  void Present() override { surface_.Present(); }
  bool PresentPending() override { return surface_.Pending(); }
  std::chrono::nanoseconds Frame() const override { return surface_.Frame(); }

  void* Window() const { return window_; }
  DibSurface& Surface() { return surface_; }
  MonitorMaze* Maze() const { return maze_; }
  const MazeArea& Area() const { return area_; }

 private:
  void* window_;
  DibSurface surface_;
  MonitorMaze* maze_ = nullptr;
  MazeArea area_;
};

SaverWindows::SaverWindows(Program& program, DibSurface& surface, PacedYielder& yielder,
                           void* instance)
    : program_(program), surface_(surface), yielder_(yielder), instance_(instance) {
  surface_.SetCoverHandler([this] { CoverScreen(); });
  surface_.SetBackColorHandler([this] { BackColorChanged(); });
}

SaverWindows::~SaverWindows() {
  surface_.SetWindow(nullptr);
  surface_.SetCoverHandler(nullptr);
  surface_.SetBackColorHandler(nullptr);
  for (const auto* list : {&monitors_, &leaving_}) {
    for (const auto& monitor : *list) DestroyWindow(static_cast<HWND>(monitor->Window()));
  }
  for (void* cover : covers_) DestroyWindow(static_cast<HWND>(cover));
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

  // Form_Load places it over the primary monitor.
  const std::string title(kSaverWindowTitle);
  window_ = MakeWindow(kSaverClass, title.c_str(),
                       {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  if (!window_) return false;
  surface_.SetWindow(window_);
  return true;
}

void* SaverWindows::MakeWindow(const char* windowClass, const char* title,
                               const DesktopRect& place) {
  // A topmost popup without border or taskbar button; the others owned by the saver window.
  constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  return CreateWindowExA(kExStyle, windowClass, title, WS_POPUP, place.Left, place.Top, place.Width,
                         place.Height, static_cast<HWND>(window_), nullptr,
                         static_cast<HINSTANCE>(instance_), this);
}

void SaverWindows::Arrange(MonitorMode mode) {
  mode_ = mode;
  arranged_ = true;
  Plan();
}

void SaverWindows::Show() {
  POINT cursor{};
  if (GetCursorPos(&cursor)) program_.Saver().PointerAt(cursor.x, cursor.y);
  shown_ = true;
  for (void* cover : covers_) ShowWindow(static_cast<HWND>(cover), SW_SHOWNA);
  for (const auto& monitor : monitors_) {
    ShowWindow(static_cast<HWND>(monitor->Window()), SW_SHOWNA);
  }
  ShowWindow(static_cast<HWND>(window_), SW_SHOW);
  SetForegroundWindow(static_cast<HWND>(window_));
  UpdateWindow(static_cast<HWND>(window_));
}

std::vector<MonitorInfo> SaverWindows::Monitors() const {
  std::vector<MonitorInfo> monitors = DisplayMonitors();
  for (MonitorInfo& monitor : monitors) {
    for (const auto& [place, dpi] : dpiChanges_) {
      if (place == monitor.Place) monitor.Scale = static_cast<double>(dpi) / kBaseDpi;
    }
  }
  return monitors;
}

void SaverWindows::CoverScreen() {
  // The primary monitor's place (the primary is the desktop's origin) at its resolution; the
  // manifest makes the process aware of each monitor's DPI, so the place is in device pixels.
  const std::vector<MonitorInfo> monitors = Monitors();
  const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                    [](const MonitorInfo& m) { return m.Primary; });
  const MonitorInfo& monitor = primary != monitors.end() ? *primary : monitors.front();
  first_ = {monitor.Place, monitor.Scale, {}};
  PlaceWindow(window_, monitor.Place);
  surface_.SetScale(monitor.Scale);
  surface_.Resize(monitor.Place.Width, monitor.Place.Height);
}

void SaverWindows::Plan() {
  if (!arranged_ || program_.Ended()) return;
  const std::vector<MonitorInfo> monitors = Monitors();
  const MonitorPlan plan = PlanMonitors(mode_, monitors, true);
  if (plan.Mazes.empty()) return;

  // The first maze: over the primary monitor, or across; a new maze when that changed.
  const MazeArea& first = plan.Mazes.front();
  if (!(first.Place == first_.Place) || first.Scale != first_.Scale) {
    PlaceWindow(window_, first.Place);
    surface_.SetScale(first.Scale);
    surface_.Resize(first.Place.Width, first.Place.Height);
    program_.Saver().Form_Resize();
  }
  first_ = first;

  // The further mazes: a window that shows the same area stays as it is, one at the same
  // corner (its monitor resized, or at a new resolution) follows its new size; the rest go
  // once their mazes let go of them, and new ones come.
  std::vector<std::unique_ptr<MonitorWindow>> kept;
  std::vector<std::size_t> covered = plan.Covered;
  const Color background = program_.SettingsRecord().BackgroundColor;
  for (std::size_t i = 1; i < plan.Mazes.size(); ++i) {
    const MazeArea& area = plan.Mazes[i];
    auto same = std::find_if(monitors_.begin(), monitors_.end(), [&](const auto& w) {
      return w && w->Area().Place == area.Place && w->Area().Scale == area.Scale;
    });
    if (same == monitors_.end()) {
      same = std::find_if(monitors_.begin(), monitors_.end(), [&](const auto& w) {
        return w && w->Area().Place.Left == area.Place.Left &&
               w->Area().Place.Top == area.Place.Top;
      });
      if (same != monitors_.end()) {
        (*same)->PlaceOn(area, (*same)->Surface().BackColor());
        (*same)->Maze()->Form_Resize();
      }
    }
    if (same != monitors_.end()) {
      kept.push_back(std::move(*same));
      continue;
    }
    void* handle = MakeWindow(kMonitorClass, "", area.Place);
    if (!handle) {
      covered.insert(covered.end(), area.Monitors.begin(), area.Monitors.end());
      continue;
    }
    auto window = std::make_unique<MonitorWindow>(handle);
    window->PlaceOn(area, background);
    MonitorWindow* raw = window.get();
    const bool started = window->Start(program_.Mazes(), yielder_, [this, raw] {
      // At the end the process goes at once, its windows with it (see WinMain).
      if (program_.Ended()) return;
      DestroyWindow(static_cast<HWND>(raw->Window()));
      std::erase_if(leaving_, [raw](const auto& w) { return w.get() == raw; });
    });
    if (!started) {
      // No maze for it (a system without fibers): covered like the primary-only setting.
      DestroyWindow(static_cast<HWND>(handle));
      covered.insert(covered.end(), area.Monitors.begin(), area.Monitors.end());
      continue;
    }
    if (shown_) ShowWindow(static_cast<HWND>(handle), SW_SHOWNA);
    kept.push_back(std::move(window));
  }
  for (auto& window : monitors_) {
    if (!window) continue;
    program_.Mazes().Remove(*window->Maze());
    leaving_.push_back(std::move(window));
  }
  monitors_ = std::move(kept);

  // The covers, each over a monitor of the plan's.
  std::sort(covered.begin(), covered.end());
  covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
  for (std::size_t k = 0; k < covered.size(); ++k) {
    const DesktopRect& place = monitors[covered[k]].Place;
    if (k < covers_.size()) {
      PlaceWindow(covers_[k], place);
      InvalidateRect(static_cast<HWND>(covers_[k]), nullptr, TRUE);
      continue;
    }
    void* cover = MakeWindow(kMonitorClass, "", place);
    if (!cover) continue;
    covers_.push_back(cover);
    if (shown_) ShowWindow(static_cast<HWND>(cover), SW_SHOWNA);
  }
  while (covers_.size() > covered.size()) {
    DestroyWindow(static_cast<HWND>(covers_.back()));
    covers_.pop_back();
  }
}

void SaverWindows::PlanSoon() {
  if (window_) SetTimer(static_cast<HWND>(window_), kPlanTimer, kPlanDelayMs, nullptr);
}

void SaverWindows::BackColorChanged() {
  if (backBrush_) DeleteObject(static_cast<HBRUSH>(backBrush_));
  backBrush_ = CreateSolidBrush(static_cast<COLORREF>(surface_.BackColor() & 0xFFFFFF));
  for (void* cover : covers_) InvalidateRect(static_cast<HWND>(cover), nullptr, TRUE);
}

SaverWindows::MonitorWindow* SaverWindows::MonitorWindowOf(void* window) const {
  for (const auto* list : {&monitors_, &leaving_}) {
    for (const auto& monitor : *list) {
      if (monitor && monitor->Window() == window) return monitor.get();
    }
  }
  return nullptr;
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
      const RECT& r = paint.rcPaint;
      if (window == window_) {
        surface_.PaintRegion(dc, r.left, r.top, r.right, r.bottom);
      } else if (MonitorWindow* monitor = MonitorWindowOf(window)) {
        monitor->Surface().PaintRegion(dc, r.left, r.top, r.right, r.bottom);
      } else if (backBrush_) {
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(backBrush_));
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SETCURSOR:
      // The saver's windows show no cursor image of their own.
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
    case WM_TIMER:
      if (wParam == kPlanTimer && window == window_) {
        KillTimer(window, kPlanTimer);
        Plan();
        return 0;
      }
      break;
    case WM_DISPLAYCHANGE:
      // Monitors came, went or changed size: every top-level window hears of it.
      PlanSoon();
      break;
    case kDpiChanged:
      // This window's monitor has a new resolution: its maze is laid out again at that scale.
      // The window stays over its monitor, whatever size the system suggests.
      if (const auto place = MonitorPlaceOf(window)) {
        const int dpi = std::max<int>(LOWORD(wParam), 1);
        std::erase_if(dpiChanges_, [&](const auto& change) { return change.first == *place; });
        dpiChanges_.emplace_back(*place, dpi);
      }
      PlanSoon();
      return 0;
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
