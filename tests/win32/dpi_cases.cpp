// The .scr on a screen of more than 96 dots per inch (the prefix's LogPixels): the dialog
// scaled with the resolution, each caption whole.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "driver_support.h"
// After driver_support.h, which brings windows.h.
#include <psapi.h>

#include "cases.h"
#include "settings/configuration.h"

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

}  // namespace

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
    const bool captioned =
        control.Kind == ControlKind::kLabel || control.Kind == ControlKind::kOptionButton;
    bool placed = within(got.top, expected.top) && within(got.bottom, expected.bottom);
    if (!captioned) {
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
    // The caption needs its text's width, and an option button its button besides.
    const int text = CaptionWidth(control.Caption, dpi);
    const int button =
        control.Kind == ControlKind::kOptionButton ? GetSystemMetrics(SM_CXMENUCHECK) : 0;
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
