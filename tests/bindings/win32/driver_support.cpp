#include "driver_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "bindings/win32/control_ids.h"

namespace halvick::wine {

namespace {

int failures = 0;

struct TitleCount {
  const char* Title;
  int N;
};

BOOL CALLBACK CountTitle(HWND window, LPARAM data) {
  auto* count = reinterpret_cast<TitleCount*>(data);
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  if (std::strcmp(text, count->Title) == 0) ++count->N;
  return TRUE;
}

void Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

}  // namespace

// ---- Checks ----

void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

int Failures() { return failures; }

bool WaitFor(const std::function<bool()>& condition, DWORD guardMs) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > guardMs) return false;
    Sleep(20);
  }
  return true;
}

// ---- Processes and windows ----

Process::Process(const std::string& scr, const std::string& arguments) {
  std::string line = "\"" + scr + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &info_) != 0;
  if (!started_) std::printf("cannot start %s (error %lu)\n", line.c_str(), GetLastError());
}

Process::~Process() {
  if (!started_) return;
  if (Running()) TerminateProcess(info_.hProcess, 99);
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool Process::Running() const {
  return started_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

bool Process::WaitEnd(DWORD guardMs) const {
  return started_ && WaitForSingleObject(info_.hProcess, guardMs) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

HWND WaitWindow(const Process& process, const char* title) {
  HWND found = nullptr;
  WaitFor([&] {
    HWND window = FindWindowA(nullptr, title);
    DWORD owner = 0;
    if (window) GetWindowThreadProcessId(window, &owner);
    if (window && owner == process.Id() && IsWindowVisible(window)) found = window;
    return found != nullptr || !process.Running();
  });
  return found;
}

HWND WaitOwned(HWND dialog) {
  HWND owned = nullptr;
  WaitFor([&] {
    owned = GetForegroundWindow();
    return owned && owned != dialog && GetWindow(owned, GW_OWNER) == dialog;
  });
  return owned && owned != dialog && GetWindow(owned, GW_OWNER) == dialog ? owned : nullptr;
}

int CountWindows(const char* title) {
  TitleCount count{title, 0};
  EnumWindows(CountTitle, reinterpret_cast<LPARAM>(&count));
  return count.N;
}

void Settle(HWND window) {
  DWORD_PTR result = 0;
  for (int i = 0; i < 3; ++i) {
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kGuardMs, &result);
    Sleep(50);
  }
}

HWND OpenedDialog(const Process& process) {
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return nullptr;
  SetForegroundWindow(dialog);
  Settle(dialog);
  return dialog;
}

HWND Control(HWND dialog, const FormSpec& form, const char* name) {
  const int id = win32::ControlId(form, name);
  if (id == 0) std::printf("the form %s has no control %s\n", form.Name.data(), name);
  return id == 0 ? nullptr : GetDlgItem(dialog, id);
}

std::string WindowText(HWND window) {
  char text[512] = {};
  if (window) SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string ControlText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

std::string ControlText(HWND dialog, const FormSpec& form, const char* name) {
  return WindowText(Control(dialog, form, name));
}

std::string ChildText(HWND parent, const char* windowClass) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    const std::string text = WindowText(child);
    if (lstrcmpiA(name, windowClass) == 0 && !text.empty()) return text;
  }
  return {};
}

int CursorCount(HWND window) {
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
  const int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
  return count;
}

// ---- Input ----

void Type(const std::string& keys, bool alt) {
  if (alt) Key(VK_MENU, false);
  for (const char c : keys) {
    const SHORT scan = VkKeyScanA(c);
    const auto key = static_cast<WORD>(scan & 0xFF);
    const bool shift = (scan & 0x100) != 0;
    if (shift) Key(VK_SHIFT, false);
    Key(key, false);
    Key(key, true);
    if (shift) Key(VK_SHIFT, true);
  }
  if (alt) Key(VK_MENU, true);
}

void Press(WORD key) {
  Key(key, false);
  Key(key, true);
}

void MoveMouse(int x, int y) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

// ---- Registry ----

void DeleteKey(const char* subKey) { RegDeleteKeyA(HKEY_CURRENT_USER, subKey); }

void WriteText(const char* subKey, const char* name, const std::string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, subKey, &key) != ERROR_SUCCESS) return;
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

std::map<std::string, Value> ReadValues(const char* subKey) {
  std::map<std::string, Value> values;
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, subKey, &key) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[1024];
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) {
      break;
    }
    std::string text(reinterpret_cast<char*>(data), dataSize);
    if (!text.empty() && text.back() == '\0') text.pop_back();
    values[name] = {type, text};
  }
  RegCloseKey(key);
  return values;
}

std::string ReadText(const char* subKey, const char* name) {
  const auto values = ReadValues(subKey);
  const auto found = values.find(name);
  return found == values.end() ? std::string() : found->second.Data;
}

// ---- Monitors ----

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    reinterpret_cast<std::vector<Monitor>*>(data)->push_back(
        {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

struct ProcessWindows {
  DWORD Id;
  std::vector<HWND> Windows;
};

BOOL CALLBACK AddWindowOf(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<ProcessWindows*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == found->Id && IsWindowVisible(window)) found->Windows.push_back(window);
  return TRUE;
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") to (" +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

}  // namespace

std::vector<Monitor> Monitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

std::vector<RECT> RunMonitors() {
  std::vector<RECT> monitors;
  const char* list = std::getenv("HALVICK_MONITORS");
  std::istringstream in(list ? list : "");
  std::string item;
  while (std::getline(in, item, ',')) {
    long w = 0, h = 0, x = 0, y = 0;
    if (std::sscanf(item.c_str(), "%ldx%ld+%ld+%ld", &w, &h, &x, &y) == 4) {
      monitors.push_back({x, y, x + w, y + h});
    }
  }
  // The primary's corner is the desktop's origin.
  if (!monitors.empty()) {
    const LONG dx = monitors[0].left, dy = monitors[0].top;
    for (RECT& r : monitors) OffsetRect(&r, -dx, -dy);
  }
  return monitors;
}

bool CheckRunMonitors() {
  const std::vector<RECT> wanted = RunMonitors();
  const std::vector<Monitor> reported = Monitors();
  const int failures = Failures();
  Check(!wanted.empty(), "the run has monitors of its own (wine_run.sh --monitors)");
  CheckEqual(GetSystemMetrics(SM_CMONITORS), static_cast<int>(wanted.size()),
             "the system counts the run's monitors");
  CheckEqual(static_cast<int>(reported.size()), static_cast<int>(wanted.size()),
             "the system enumerates the run's monitors");
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    bool found = false;
    for (const Monitor& m : reported) {
      if (EqualRect(&m.Area, &wanted[i]) && m.Primary == (i == 0)) found = true;
    }
    Check(found, std::string(i == 0 ? "the primary" : "a") + " monitor at " + Describe(wanted[i]));
  }
  for (const Monitor& m : reported) {
    std::printf("  monitor %s, work area %s%s\n", Describe(m.Area).c_str(),
                Describe(m.Work).c_str(), m.Primary ? ", primary" : "");
  }
  return Failures() == failures;
}

std::vector<HWND> WindowsOf(const Process& process) {
  ProcessWindows found{process.Id(), {}};
  EnumWindows(AddWindowOf, reinterpret_cast<LPARAM>(&found));
  return found.Windows;
}

// ---- Files and the screen ----

std::string WritePicture(const char* name, int width, int height, COLORREF colour) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + name;
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  std::vector<BYTE> row(static_cast<std::size_t>(stride), 0);
  for (int x = 0; x < width; ++x) {
    row[static_cast<std::size_t>(x * 3)] = GetBValue(colour);
    row[static_cast<std::size_t>(x * 3 + 1)] = GetGValue(colour);
    row[static_cast<std::size_t>(x * 3 + 2)] = GetRValue(colour);
  }
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    for (int y = 0; y < height; ++y) std::fwrite(row.data(), row.size(), 1, out);
    std::fclose(out);
  }
  return path;
}

std::vector<COLORREF> Screenshot(int width, int height, const std::string& bmpPath) {
  return Screenshot(RECT{0, 0, width, height}, bmpPath);
}

void DesktopScreenshot(const std::string& bmpPath) {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  Screenshot(RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                  y + GetSystemMetrics(SM_CYVIRTUALSCREEN)},
             bmpPath);
}

std::vector<COLORREF> Screenshot(const RECT& area, const std::string& bmpPath) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  std::vector<COLORREF> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const auto* source = static_cast<const DWORD*>(bits);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const DWORD p = source[i];  // 0x00RRGGBB
    pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  if (!bmpPath.empty()) {
    // Opaque pixels, for viewers that read the fourth byte as alpha.
    auto* opaque = static_cast<DWORD*>(bits);
    for (std::size_t i = 0; i < pixels.size(); ++i) opaque[i] |= 0xFF000000u;
    BITMAPFILEHEADER file{};
    const DWORD imageSize = static_cast<DWORD>(width * height * 4);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    if (FILE* out = std::fopen(bmpPath.c_str(), "wb")) {
      std::fwrite(&file, sizeof file, 1, out);
      std::fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, out);
      std::fwrite(bits, imageSize, 1, out);
      std::fclose(out);
    }
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

bool CheckMaze(const std::vector<COLORREF>& pixels, int width, int height, COLORREF wall, int hall,
               int thick) {
  int left = width, top = height, right = -1, bottom = -1;
  long walls = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] != wall) {
        continue;
      }
      ++walls;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  if (walls < width) return false;  // no maze yet
  long stray = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] != wall) {
        continue;
      }
      if ((x - left) % hall >= thick && (y - top) % hall >= thick) ++stray;
    }
  }
  const bool aligned =
      (right + 1 - thick - left) % hall == 0 && (bottom + 1 - thick - top) % hall == 0;
  const bool centred = std::abs(left - (width - 1 - right)) <= thick &&
                       std::abs(top - (height - 1 - bottom)) <= thick;
  std::printf("  walls from (%d, %d) to (%d, %d), %ld wall pixels, %ld off the grid\n", left, top,
              right, bottom, walls, stray);
  return stray == 0 && aligned && centred;
}

}  // namespace halvick::wine
