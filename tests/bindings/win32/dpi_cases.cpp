// The .scr on a screen of more than 96 dots per inch (the prefix's LogPixels): the saver at
// the device's resolution, and the dialog scaled with it, each caption whole.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver_support.h"
// After driver_support.h, which brings windows.h.
#include <psapi.h>

#include "cases.h"
#include "dialogs/configuration.h"

namespace halvick::wine {

namespace {

// The resolution the prefix is set to, and the one the screen reports.
int PrefixDpi() {
  HKEY key = nullptr;
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key) == ERROR_SUCCESS) {
    RegQueryValueExA(key, "LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
  }
  return type == REG_DWORD ? static_cast<int>(value) : 96;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// The path of the process's comctl32.dll; empty when it has none loaded.
std::string CommonControlsOf(const Process& process) {
  HANDLE handle = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process.Id());
  if (!handle) return {};
  HMODULE modules[512];
  DWORD size = 0;
  std::string found;
  if (EnumProcessModules(handle, modules, sizeof modules, &size)) {
    for (DWORD i = 0; i < size / sizeof(HMODULE) && i < 512; ++i) {
      char path[MAX_PATH] = {};
      GetModuleFileNameExA(handle, modules[i], path, MAX_PATH);
      std::string lower(path);
      CharLowerA(lower.data());
      if (lower.size() >= 12 && lower.compare(lower.size() - 12, 12, "comctl32.dll") == 0) {
        found = lower;
      }
    }
  }
  CloseHandle(handle);
  return found;
}

// A window's rectangle in its dialog's client coordinates.
RECT PlaceIn(HWND dialog, HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The width of a caption on one line in the dialog's font (8-point MS Sans Serif at the
// resolution), its '&' taken out.
int CaptionWidth(std::string_view caption, int dpi) {
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontA(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  const HGDIOBJ previous = SelectObject(screen, font);
  const std::string text(caption);
  RECT rect{0, 0, 0, 0};
  DrawTextA(screen, text.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(screen, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  return rect.right - rect.left;
}

// How wide the dark text drawn inside the rectangle (screen coordinates) spans.
int DrawnTextWidth(const std::vector<COLORREF>& pixels, int screenWidth, const RECT& rect) {
  int first = -1, last = -1;
  for (int x = rect.left; x < rect.right; ++x) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      const COLORREF p = pixels[static_cast<std::size_t>(y * screenWidth + x)];
      if (GetRValue(p) < 64 && GetGValue(p) < 64 && GetBValue(p) < 64) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

// D(v): the first device pixel of logical pixel v at the scale.
int Device(int logical, double scale) {
  return static_cast<int>(std::floor(logical * scale + 0.5));
}

// The whole number nearest to the value, halves to the even one.
int HalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction != 0.5) return static_cast<int>(std::floor(value + 0.5));
  return static_cast<int>(std::fmod(floor, 2.0) == 0 ? floor : floor + 1);
}

}  // namespace

// "/S" at the prefix's resolution, with a hall width of 20 and a picture: the window covers
// the screen in device pixels; the maze is laid out on the logical size (the device's at
// 96 / dpi) and drawn at the device's: every pixel outside the picture in one of the maze's
// four colours, every wall pixel on a grid line's device pixels, the walls reaching out to
// the layout's margins, and the picture at its logical size in device pixels.
void SaverDpiCase(const CaseArguments& run) {
  SetProcessDPIAware();
  const int dpi = ScreenDpi();
  CheckEqual(dpi, PrefixDpi(), "the screen has the prefix's resolution");
  const double scale = dpi / 96.0;
  DeleteKey(kSettingsKey);
  const COLORREF background = RGB(0, 0, 0), wall = RGB(255, 255, 255);
  const COLORREF ahead = RGB(0, 255, 0), back = RGB(255, 0, 0), magenta = RGB(255, 0, 255);
  const std::pair<const char*, std::string> values[] = {
      {"RandomColors", "False"},
      {"BackgroundColor", std::to_string(background)},
      {"WallColor", std::to_string(wall)},
      {"AheadColor", std::to_string(ahead)},
      {"BacktrackColor", std::to_string(back)},
      {"MinHallWidth", "20"},
      {"MaxHallWidth", "21"}};
  for (const auto& [name, text] : values) WriteText(kSettingsKey, name, text);
  WriteText(kSettingsKey, "Image0", WritePicture("halvick-dpi-picture.bmp", 50, 30, magenta));
  Process process(run.Scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window opens");
  if (!saver) return;
  Settle(saver);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  RECT rect{};
  GetWindowRect(saver, &rect);
  Check(rect.left == 0 && rect.top == 0 && rect.right == width && rect.bottom == height,
        "the window covers the screen's " + std::to_string(width) + " x " + std::to_string(height) +
            " device pixels");

  // The layout of the logical size, as on a screen of 96 dpi of that size.
  // The logical length that fits in a device length: the largest n with D(n) <= it.
  const auto logical = [scale](int device) {
    int n = static_cast<int>(device / scale) + 1;
    while (Device(n, scale) > device) --n;
    return n;
  };
  const int w = logical(width), h = logical(height);
  const int hall = 20;
  const int columns = HalfEven(static_cast<double>(w) / hall - 1);
  const int rows = HalfEven(static_cast<double>(h) / hall - 1);
  const int marginX = HalfEven((w - columns * hall) / 2.0);
  const int marginY = HalfEven((h - rows * hall) / 2.0);
  std::printf("  logical %d x %d: %d x %d cells, margins %d and %d\n", w, h, columns, rows, marginX,
              marginY);
  // The device pixels of the grid's lines, on each axis.
  std::vector<bool> lineX(static_cast<std::size_t>(width)), lineY(static_cast<std::size_t>(height));
  for (int c = 0; c <= columns; ++c) {
    const int x = marginX + hall * c;
    for (int d = Device(x, scale); d < Device(x + 1, scale) && d < width; ++d) {
      lineX[static_cast<std::size_t>(d)] = true;
    }
  }
  for (int r = 0; r <= rows; ++r) {
    const int y = marginY + hall * r;
    for (int d = Device(y, scale); d < Device(y + 1, scale) && d < height; ++d) {
      lineY[static_cast<std::size_t>(d)] = true;
    }
  }
  const RECT expectedWalls{Device(marginX, scale), Device(marginY, scale),
                           Device(marginX + columns * hall + 1, scale),
                           Device(marginY + rows * hall + 1, scale)};

  struct Seen {
    RECT Walls{1 << 30, 1 << 30, -1, -1};
    long Stray = 0;     // wall pixels off the grid's lines
    long Blended = 0;   // pixels in none of the maze's colours nor the picture's
    long Pictured = 0;  // pixels of the picture's colour
  } seen;
  const std::set<COLORREF> mazeColors = {background, wall, ahead, back};
  const bool drawn = WaitFor([&] {
    const std::vector<COLORREF> pixels = Screenshot(width, height, run.Artefact);
    seen = {};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const COLORREF p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)];
        if (p == magenta) {
          ++seen.Pictured;
        } else if (mazeColors.count(p) == 0) {
          ++seen.Blended;
        }
        if (p != wall) continue;
        seen.Walls = {std::min(seen.Walls.left, static_cast<LONG>(x)),
                      std::min(seen.Walls.top, static_cast<LONG>(y)),
                      std::max(seen.Walls.right, static_cast<LONG>(x + 1)),
                      std::max(seen.Walls.bottom, static_cast<LONG>(y + 1))};
        if (!lineX[static_cast<std::size_t>(x)] && !lineY[static_cast<std::size_t>(y)]) {
          ++seen.Stray;
        }
      }
    }
    return (seen.Walls.left == expectedWalls.left && seen.Walls.right == expectedWalls.right &&
            seen.Walls.top == expectedWalls.top && seen.Walls.bottom == expectedWalls.bottom) ||
           !process.Running();
  });
  Check(drawn, "the walls span the layout's device pixels: (" + std::to_string(seen.Walls.left) +
                   ", " + std::to_string(seen.Walls.top) + ") to (" +
                   std::to_string(seen.Walls.right) + ", " + std::to_string(seen.Walls.bottom) +
                   "), expected (" + std::to_string(expectedWalls.left) + ", " +
                   std::to_string(expectedWalls.top) + ") to (" +
                   std::to_string(expectedWalls.right) + ", " +
                   std::to_string(expectedWalls.bottom) + ")");
  CheckEqual(seen.Stray, 0L, "wall pixels off the grid's lines");
  // The picture is of one colour, so its smooth scaling blends nothing either.
  const long pictureArea =
      static_cast<long>(std::lround(50 * scale)) * static_cast<long>(std::lround(30 * scale));
  CheckEqual(seen.Pictured, pictureArea, "the picture at its logical size in device pixels");
  CheckEqual(seen.Blended, 0L, "pixels in none of the maze's colours");

  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), "a key press ends the saver");
}

// "/C" at the prefix's resolution: the form and every control scaled by dpi / 1440 pixels per
// twip from the table, a caption too wide for its place grown away from its aligned edge,
// and each caption drawn whole on one line.
void DialogDpiCase(const CaseArguments& run) {
  SetProcessDPIAware();
  const int dpi = ScreenDpi();
  CheckEqual(dpi, PrefixDpi(), "the screen has the prefix's resolution");
  DeleteKey(kSettingsKey);
  Process process(run.Scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return;
  Settle(dialog);
  // The manifest's Common Controls 6 are the side-by-side assembly's, not the system folder's.
  const std::string controls = CommonControlsOf(process);
  Check(controls.find("microsoft.windows.common-controls") != std::string::npos &&
            controls.find("_6.") != std::string::npos,
        "the dialog's controls are Common Controls 6: " + controls);
  const FormSpec& form = kConfigurationForm;
  const auto scaled = [dpi](std::int32_t twips) { return MulDiv(twips, dpi, 1440); };
  RECT client{};
  GetClientRect(dialog, &client);
  Check(std::abs(client.right - scaled(form.ClientWidth)) <= 1 &&
            std::abs(client.bottom - scaled(form.ClientHeight)) <= 1,
        "the client area is the form's, scaled: " + std::to_string(client.right) + " x " +
            std::to_string(client.bottom));
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const std::vector<COLORREF> screen =
      Screenshot(screenWidth, GetSystemMetrics(SM_CYSCREEN), run.Artefact);
  for (const ControlSpec& control : form.Controls) {
    if (control.Kind == ControlKind::kContainer) continue;
    const std::string name(control.Name);
    HWND window = Control(dialog, form, name.c_str());
    if (control.IdleWatcherOnly) {
      // Windows starts its saver by a wait of its own.
      Check(window == nullptr, name + " is left out");
      continue;
    }
    Check(window != nullptr, name + " exists");
    if (!window) continue;
    std::int32_t left = control.Left, top = control.Top;
    if (const ControlSpec* container = form.Find(control.Container)) {
      left += container->Left;
      top += container->Top;
    }
    const RECT got = PlaceIn(dialog, window);
    const RECT expected{scaled(left), scaled(top), scaled(left + control.Width),
                        scaled(top + control.Height)};
    const auto within = [](long a, long b) { return std::abs(a - b) <= 1; };
    const bool captioned = control.Kind == ControlKind::kLabel ||
                           control.Kind == ControlKind::kOptionButton ||
                           control.Kind == ControlKind::kCheckBox;
    // A number box grows to the right for its widest number, and the list beside it gives
    // way, its label moving with it.
    const bool givesWay = name == "imgList" || name == "Label1(6)";
    bool placed = within(got.top, expected.top) && within(got.bottom, expected.bottom);
    if (control.Kind == ControlKind::kTextBox) {
      placed = placed && within(got.left, expected.left) && got.right >= expected.right - 1;
    } else if (givesWay) {
      placed = placed && got.left >= expected.left - 1 &&
               (name == "Label1(6)" || within(got.right, expected.right));
    } else if (!captioned) {
      placed = placed && within(got.left, expected.left) && within(got.right, expected.right);
    } else if (control.Align == TextAlign::kRight) {
      placed = placed && within(got.right, expected.right) && got.left <= expected.left + 1;
    } else {
      placed = placed && within(got.left, expected.left) && got.right >= expected.right - 1;
    }
    Check(placed, name + " keeps its place: (" + std::to_string(got.left) + ", " +
                      std::to_string(got.top) + ") to (" + std::to_string(got.right) + ", " +
                      std::to_string(got.bottom) + "), the form's (" +
                      std::to_string(expected.left) + ", " + std::to_string(expected.top) +
                      ") to (" + std::to_string(expected.right) + ", " +
                      std::to_string(expected.bottom) + ")");
    if (!captioned) continue;
    // The caption needs its text's width, and an option button or check box its mark besides.
    const int text = CaptionWidth(control.Caption, dpi);
    const int button =
        control.Kind != ControlKind::kLabel ? GetSystemMetrics(SM_CXMENUCHECK) : 0;
    Check(text + button <= got.right - got.left,
          name + " has room for its caption: " + std::to_string(text + button) + " of " +
              std::to_string(got.right - got.left) + " pixels");
    if (control.Kind != ControlKind::kLabel) continue;
    RECT onScreen{};
    GetWindowRect(window, &onScreen);
    // The glyphs' side bearings take a little off the text's width; a caption cut to its
    // first word shows half of it or less.
    const int drawn = DrawnTextWidth(screen, screenWidth, onScreen);
    Check(drawn * 10 >= text * 9,
          name + " shows its caption whole on one line: " + std::to_string(drawn) +
              " pixels drawn of " + std::to_string(text));
  }
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  Check(process.WaitEnd(), "the close box ends the program");
}

}  // namespace halvick::wine
