// The test driver of the Win32 binding: a console program run under Wine that starts the
// real halvick-maze.scr, finds its windows by caption, sends them input and messages, and
// reads the registry and the screen. One case per run: wine_driver CASE SCR [ARTEFACT].
// Waits are hang guards only; no case asserts on time.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/control_ids.h"

namespace {

using halvick::win32::kFirstControlId;
using halvick::win32::kIdCancel;
using halvick::win32::kIdOk;

// The cases take a window only when its entire title matches, not a prefix of it. A title changed
// in the program must be changed here too, or WaitWindow finds nothing and CountWindows returns 0.
constexpr char kSaverTitle[] = "Halvick Maze Screen Saver n";
constexpr char kDialogTitle[] = "HalvickMaze Screen Saver Setup";
constexpr char kSettingsKey[] = "Software\\Halvick\\MazeScreenSaver";
// The driver and the password provider meet only in this key: PasswordCase writes Answer and reads
// back Calls and Cursor.
constexpr char kProviderKey[] = "Software\\Halvick\\TestProvider";
// The limit holds for each single wait, not for the whole case, so a case with several waits can
// take several times as long before it fails.
constexpr DWORD kGuardMs = 30000;  // a hang guard, never a measured time

// Control identifiers: the index of the control in the form's table.
constexpr int kRandomColors = kFirstControlId + 0;
constexpr int kStaticColors = kFirstControlId + 1;
constexpr int kPicBG = kFirstControlId + 3;
constexpr int kPicWall = kFirstControlId + 5;
constexpr int kMinWidth = kFirstControlId + 11;
constexpr int kMaxWidth = kFirstControlId + 13;
constexpr int kDelay = kFirstControlId + 15;
constexpr int kImgList = kFirstControlId + 17;

// Shared by all cases through Check; main turns it into the exit code at the end.
int failures = 0;

// Reports one result and returns even when it failed, so a case that can't go on without the
// checked thing has to return by itself. The flush keeps the lines printed so far if the driver is
// killed later.
void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

// Both values must deduce the same T, which is why callers wrap literals in std::string or cast to
// long. Types other than std::string are printed through a cast to long, so T must convert to it.
template <typename T>
void CheckEqual(const T& got, const T& expected, const std::string& what) {
  Check(got == expected, what);
  if (!(got == expected)) {
    if constexpr (std::is_same_v<T, std::string>) {
      std::printf("  got \"%s\", expected \"%s\"\n", got.c_str(), expected.c_str());
    } else {
      std::printf("  got %ld, expected %ld\n", static_cast<long>(got), static_cast<long>(expected));
    }
  }
}

// Polls until the condition holds; false when the guard runs out.
bool WaitFor(const std::function<bool()>& condition, DWORD guardMs = kGuardMs) {
  // The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
  // present value of 0x10 give 0x20, that is 32 ms.
  const DWORD start = GetTickCount();
  // The condition is tested before the clock, so it runs at least once even with a guard of 0, and
  // a change during the last sleep still counts.
  while (!condition()) {
    if (GetTickCount() - start > guardMs) return false;
    Sleep(20);
  }
  return true;
}

// ---- Processes ----

class Process {
 public:
  // The path is quoted because no application name is passed: the system takes the program from
  // the first token of the line, and a blank in the path would otherwise split it. The arguments
  // follow unchanged, so a leading blank in them reaches the program.
  Process(const std::string& scr, const std::string& arguments) {
    std::string line = "\"" + scr + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info_) != 0;
    if (!started_) std::printf("cannot start %s (error %lu)\n", line.c_str(), GetLastError());
  }
  // Ends a program that is still running, so a case that returns early after a failed check leaves
  // no window behind for the next run to find. The handles are closed last because the termination
  // still needs the process handle.
  ~Process() {
    if (!started_) return;
    if (Running()) TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  // A copy would close the same two handles a second time and could end the program while the
  // other object still uses it.
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return started_; }
  bool Running() const {
    // A wait of zero length only asks for the state: a process handle is signalled once the
    // process has ended, so a timeout means it is still running.
    return started_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
  }
  // Waits for the end within the guard; true when it ended.
  bool WaitEnd(DWORD guardMs = kGuardMs) const {
    // False has two meanings here: the program never started, or it was still running when the
    // guard ran out.
    return started_ && WaitForSingleObject(info_.hProcess, guardMs) == WAIT_OBJECT_0;
  }
  DWORD ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }
  DWORD Id() const { return info_.dwProcessId; }

 private:
  PROCESS_INFORMATION info_{};
  // Guards the use of the handles in the waits and in the destructor; they are valid only when
  // CreateProcessA succeeded.
  bool started_ = false;
};

// The top-level window of the process with the caption, within the guard.
HWND WaitWindow(const Process& process, const char* title) {
  HWND found = nullptr;
  WaitFor([&] {
    HWND window = FindWindowA(nullptr, title);
    DWORD owner = 0;
    if (window) GetWindowThreadProcessId(window, &owner);
    // The owner is compared because another instance may show a window with the same caption.
    // Visibility is required too, since a window exists for a while before it is shown and input
    // sent then would miss it.
    if (window && owner == process.Id() && IsWindowVisible(window)) found = window;
    // The end of the process also stops the wait, so a program that quits at once gives null
    // quickly instead of after the full guard.
    return found != nullptr || !process.Running();
  });
  return found;
}

// Carries the wanted title into the EnumWindows callback and the running count back out, as the
// callback has a single LPARAM for its data.
struct TitleCount {
  const char* Title;
  int N;
};

BOOL CALLBACK CountTitle(HWND window, LPARAM data) {
  auto* count = reinterpret_cast<TitleCount*>(data);
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  if (std::strcmp(text, count->Title) == 0) ++count->N;
  // TRUE keeps the enumeration going; FALSE would stop it at this window and leave the count too
  // low.
  return TRUE;
}

// Counts over all processes and includes hidden windows, unlike WaitWindow, which takes only a
// visible window of one process.
int CountWindows(const char* title) {
  TitleCount count{title, 0};
  EnumWindows(CountTitle, reinterpret_cast<LPARAM>(&count));
  return count.N;
}

// ---- Registry ----

void DeleteKey(const char* subKey) { RegDeleteKeyA(HKEY_CURRENT_USER, subKey); }

// Creates the key when it does not exist and replaces a value of the same name. A key that can't
// be opened is passed over without a message, so the failure shows only in the checks that follow.
void WriteText(const char* subKey, const char* name, const std::string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, subKey, &key) != ERROR_SUCCESS) return;
  // The size of a REG_SZ value includes the terminating zero: "255" is stored with 4 bytes.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

// The type takes part in the comparison, so a value rewritten with the same text but another
// registry type counts as changed.
struct Value {
  DWORD Type;
  std::string Data;
  bool operator==(const Value&) const = default;
};

// Every value of the key by name.
std::map<std::string, Value> ReadValues(const char* subKey) {
  std::map<std::string, Value> values;
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, subKey, &key) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[1024];
    // RegEnumValueA overwrites both sizes with the lengths it found, so they must be set back to
    // the buffer sizes for each value.
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) {
      break;
    }
    std::string text(reinterpret_cast<char*>(data), dataSize);
    // Takes off the stored terminator, and only one: the 2 bytes of "8" with its zero become the
    // one-character text "8". The test for empty comes first because back() needs at least one
    // character.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    values[name] = {type, text};
  }
  RegCloseKey(key);
  return values;
}

// A missing key, a missing value and an empty value all give an empty string, so a caller can't
// tell them apart.
std::string ReadText(const char* subKey, const char* name) {
  const auto values = ReadValues(subKey);
  const auto found = values.find(name);
  return found == values.end() ? std::string() : found->second.Data;
}

// Stored settings: static colours, a red background and green walls, bounds 8 .. 30, a delay
// of 200 and two pictures.
void PrepareSettings() {
  // The key is emptied first because values left by an earlier run, such as an Image2, would
  // otherwise be loaded too and upset the counts in the configure cases. Call this before starting
  // the program, which is meant to find these settings.
  DeleteKey(kSettingsKey);
  // Colours are decimal COLORREF numbers with red in the lowest byte: 255 is pure red and 65280,
  // which is 255 * 256, is pure green.
  const std::pair<const char*, const char*> values[] = {
      {"RandomColors", "False"},    {"BackgroundColor", "255"}, {"WallColor", "65280"},
      {"AheadColor", "24576"},      {"BacktrackColor", "128"},  {"MinHallWidth", "8"},
      {"SolutionDelay", "200"},     {"MaxHallWidth", "30"},     {"Image0", "C:\\pics\\a.bmp"},
      {"Image1", "C:\\pics\\b.bmp"}};
  for (const auto& [name, text] : values) WriteText(kSettingsKey, name, text);
}

// A 24-bit bitmap file of one colour in the temporary folder; its full path.
std::string WritePicture(const char* name, int width, int height, COLORREF colour) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + name;
  // Bitmap rows are padded to a multiple of 4 bytes. A width of 50 needs 150 bytes, and (150 + 3)
  // & ~3 gives 152; a width of 8 needs 24 and stays at 24.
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
  // For the 50 by 30 picture this is 14 + 40 + 152 * 30 = 4614 bytes.
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  std::vector<BYTE> row(static_cast<std::size_t>(stride), 0);
  for (int x = 0; x < width; ++x) {
    // A 24-bit bitmap stores each pixel as blue, green, red, the reverse of the byte order in a
    // COLORREF.
    row[static_cast<std::size_t>(x * 3)] = GetBValue(colour);
    row[static_cast<std::size_t>(x * 3 + 1)] = GetGValue(colour);
    row[static_cast<std::size_t>(x * 3 + 2)] = GetRValue(colour);
  }
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    // The same row is written for every line, so the bottom-up order that a positive biHeight
    // implies makes no difference.
    for (int y = 0; y < height; ++y) std::fwrite(row.data(), row.size(), 1, out);
    std::fclose(out);
  }
  return path;
}

// ---- Windows and input ----

std::string ControlText(HWND dialog, int id) {
  char text[256] = {};
  // WM_GETTEXT is sent directly because GetWindowTextA does not read the text of a control in
  // another process.
  SendMessageA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// Injects one key event into the system's input, so it goes to whichever window has the keyboard
// focus. Callers must bring their target to the foreground first.
void Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

// Presses and releases the keys, with Alt held down when alt is true; then lets the target's
// thread handle them.
void Type(const std::string& keys, bool alt = false) {
  // Events are only queued here and may not have been handled on return, so a caller that reads
  // the outcome calls Settle first. Alt stays down over the whole string, which suits the single
  // access keys passed with it.
  if (alt) Key(VK_MENU, false);
  for (const char c : keys) {
    // The low byte is the virtual key and bit 0x100 says that Shift is needed. On a US layout the
    // colon of a path needs Shift and the backslash does not.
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

// Waits until the window's thread has handled everything sent so far.
void Settle(HWND window) {
  DWORD_PTR result = 0;
  // A sent message can be answered before input that is still queued, so one reply does not prove
  // that the queue is empty. Three rounds with a pause give the thread time to fetch and handle
  // its input in between.
  for (int i = 0; i < 3; ++i) {
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kGuardMs, &result);
    Sleep(50);
  }
}

// The cursor's display count of the window's thread, read by sharing its input state.
int CursorCount(HWND window) {
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  // The display count belongs to the input state of a thread. Without the attachment ShowCursor
  // would change and report the driver's own count instead.
  AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
  // ShowCursor returns the count after raising it, so one is taken off: a count of -6 becomes -5
  // and is reported as -6. The second call lowers it again, leaving the program's count as it was.
  const int count = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
  return count;
}

// ---- Cases ----

void ResourcesCase(const std::string& scr) {
  HMODULE module = LoadLibraryExA(scr.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "the .scr loads as a data file");
  if (!module) return;
  char name[256] = {};
  LoadStringA(module, 1, name, sizeof name);
  CheckEqual(std::string(name), std::string("Halvick Maze Screen Saver"), "string 1");
  HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  Check(group != nullptr, "icon group 1 exists");
  if (group) {
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    // The count is the third 16-bit word of the group header. The bytes belong to the loaded
    // module, so they are read before FreeLibrary.
    const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
    CheckEqual(static_cast<long>(count), 2L, "the icon has two pictures");
    for (WORD i = 0; i < count; ++i) {
      const BYTE* entry = directory + 6 + 14 * i;
      const int size = entry[0];
      const int colours = entry[2];
      // This accepts either size for each picture, so together with the count it does not demand
      // one picture of each size.
      Check((size == 32 || size == 16) && colours == 16,
            "icon picture " + std::to_string(i) + " is 32 or 16 pixels with 16 colours");
    }
  }
  FreeLibrary(module);

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(scr.c_str(), &handle);
  Check(size > 0, "the .scr has a version block");
  if (size == 0) return;
  std::vector<char> block(size);
  GetFileVersionInfoA(scr.c_str(), 0, size, block.data());
  struct Translation {
    WORD Language, CodePage;
  }* translation = nullptr;
  UINT length = 0;
  VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                 &length);
  Check(translation && length >= sizeof(Translation), "the version block has a translation");
  if (!translation) return;
  char prefix[64];
  // The texts sit under a key named by the language and code page just read, so the lookups follow
  // the block's own translation instead of a fixed one.
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", translation->Language,
                translation->CodePage);
  for (const auto& [field, expected] :
       {std::pair{"FileVersion", "0.00.0123"}, std::pair{"ProductVersion", "0.00.0123"},
        std::pair{"FileDescription", "Halvick Maze Screen Saver"},
        std::pair{"ProductName", "Halvick Maze Screen Saver"}}) {
    char* text = nullptr;
    UINT textLength = 0;
    VerQueryValueA(block.data(), (std::string(prefix) + field).c_str(),
                   reinterpret_cast<void**>(&text), &textLength);
    // A field that is not found leaves text null and is compared as an empty string, which fails
    // the check instead of crashing the driver.
    CheckEqual(std::string(text ? text : ""), std::string(expected), field);
  }
}

// "/C" shows the stored settings.
void ConfigureShowsCase(const std::string& scr) {
  PrepareSettings();
  Process process(scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens with its caption");
  if (!dialog) return;
  Settle(dialog);
  Check(SendDlgItemMessageA(dialog, kStaticColors, BM_GETCHECK, 0, 0) == BST_CHECKED &&
            SendDlgItemMessageA(dialog, kRandomColors, BM_GETCHECK, 0, 0) == BST_UNCHECKED,
        "Static Colors is selected");
  Check(IsWindowEnabled(GetDlgItem(dialog, kPicBG)) != 0, "the swatches take clicks");
  CheckEqual(ControlText(dialog, kMinWidth), std::string("8"), "MinWidth");
  CheckEqual(ControlText(dialog, kMaxWidth), std::string("30"), "MaxWidth");
  CheckEqual(ControlText(dialog, kDelay), std::string("200"), "txtDelay");
  const HWND list = GetDlgItem(dialog, kImgList);
  CheckEqual(static_cast<long>(SendMessageA(list, LB_GETCOUNT, 0, 0)), 2L, "two pictures listed");
  // Wine passes list box text between processes in its Unicode form.
  wchar_t wide[256] = {};
  // List indexes start at 0, so index 1 is the entry that came from Image1.
  SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(wide));
  char entry[256] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, entry, sizeof entry, nullptr, nullptr);
  CheckEqual(std::string(entry), std::string("C:\\pics\\b.bmp"), "the second picture");
  // The swatches show their colours on the screen.
  for (const auto& [id, colour] :
       {std::pair{kPicBG, RGB(255, 0, 0)}, std::pair{kPicWall, RGB(0, 255, 0)}}) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    HDC screen = GetDC(nullptr);
    // Reads the middle of the swatch from the screen itself, so the check covers what was really
    // painted, and it needs the dialog not to be covered there.
    const COLORREF pixel =
        GetPixel(screen, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ReleaseDC(nullptr, screen);
    Check(pixel == colour, "swatch " + std::to_string(id) + " shows its colour");
  }
  // Posted, not sent, so the driver does not wait inside the dialog's own closing.
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  Check(process.WaitEnd(), "the close box ends the program");
}

// Typing into the boxes and leaving them applies the lost-focus rules; Enter saves.
void ConfigureEditCase(const std::string& scr) {
  PrepareSettings();
  Process process(scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return;
  SetForegroundWindow(dialog);
  Settle(dialog);
  // One row types into one box and lists the texts all three boxes must then show. The rows build
  // on each other: the 35 copied into the maximum by the second row is what the third row starts
  // from, so rows can't be reordered or removed alone.
  struct Step {
    char access;  // the label's access key that moves the focus to the box
    const char* typed;
    const char* min;
    const char* max;
    const char* delay;
  };
  const Step steps[] = {
      {'n', "3", "6", "30", "200"},     // below 6: 6
      {'n', "35", "35", "35", "200"},   // above the maximum: copied into it
      {'x', "45", "35", "40", "200"},   // above 40: 40
      {'x', "4", "4", "4", "200"},      // below the minimum: copied into it
      {'n', "abc", "8", "4", "200"},    // no number: the loaded setting
      {'n', "40000", "8", "4", "200"},  // beyond 16 bits: the loaded setting
      // Leaving MaxWidth (4) for Alt+D pulls the minimum down to it.
      {'d', "abc", "4", "4", "200"},  // no number: the loaded delay
      {'d', "-5", "4", "4", "-5"},    // any whole number
  };
  for (const Step& step : steps) {
    Type(std::string(1, step.access), true);
    Type(step.typed);
    // Tab moves the focus out of the box, and that is what triggers the rule under test; the
    // typing alone does not.
    Press(VK_TAB);
    Settle(dialog);
    const std::string what = std::string("Alt+") + step.access + " \"" + step.typed + "\" Tab: ";
    CheckEqual(ControlText(dialog, kMinWidth), std::string(step.min), what + "MinWidth");
    CheckEqual(ControlText(dialog, kMaxWidth), std::string(step.max), what + "MaxWidth");
    CheckEqual(ControlText(dialog, kDelay), std::string(step.delay), what + "txtDelay");
  }
  // Alt+S goes to the option buttons (Alt+R is also Remove's), Up chooses Random Colors:
  // the swatches stop taking clicks.
  Type("s", true);
  Press(VK_UP);
  Settle(dialog);
  Check(SendDlgItemMessageA(dialog, kRandomColors, BM_GETCHECK, 0, 0) == BST_CHECKED,
        "Alt+S, Up selects Random Colors");
  Check(IsWindowEnabled(GetDlgItem(dialog, kPicBG)) == 0, "and disables the swatches");
  // Enter in a box presses OK without the box's lost-focus rule.
  Type("n", true);
  // The first row showed that leaving the box turns 3 into 6. Here Enter comes while the focus is
  // still in the box, so the saved MinHallWidth is expected to be 3.
  Type("3");
  Press(VK_RETURN);
  Check(process.WaitEnd(), "Enter saves and ends the program");
  const auto values = ReadValues(kSettingsKey);
  const std::map<std::string, std::string> expected = {
      {"RandomColors", "True"},     {"BackgroundColor", "255"}, {"WallColor", "65280"},
      {"AheadColor", "24576"},      {"BacktrackColor", "128"},  {"MinHallWidth", "3"},
      {"SolutionDelay", "-5"},      {"MaxHallWidth", "4"},      {"Image0", "C:\\pics\\a.bmp"},
      {"Image1", "C:\\pics\\b.bmp"}};
  // Comparing the counts catches extra values, which the loop below would not notice because it
  // looks up only the expected names.
  CheckEqual(static_cast<long>(values.size()), static_cast<long>(expected.size()),
             "the values saved");
  for (const auto& [name, text] : expected) {
    const auto found = values.find(name);
    const bool present = found != values.end();
    Check(present && found->second.Type == REG_SZ, name + " is a string value");
    if (present) CheckEqual(found->second.Data, text, name);
  }
}

// The first of the dialog's own windows that is not the dialog itself: a system dialog it
// opened, within the guard.
HWND WaitOwned(HWND dialog) {
  HWND owned = nullptr;
  WaitFor([&] {
    // A system dialog's caption depends on the system, so the window is recognised by being in the
    // foreground and owned by the dialog instead of by title.
    owned = GetForegroundWindow();
    return owned && owned != dialog && GetWindow(owned, GW_OWNER) == dialog;
  });
  // The test is repeated because after a timeout owned still holds the last foreground window,
  // which may be the dialog itself or belong to another program.
  return owned && owned != dialog && GetWindow(owned, GW_OWNER) == dialog ? owned : nullptr;
}

// The text of the first child window of the class whose text is not empty.
std::string ChildText(HWND parent, const char* windowClass) {
  // Walks only the direct children, in their Z order; controls nested deeper are not visited.
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    char text[512] = {};
    SendMessageA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    // Class names ignore letter case, hence the comparison without case. Empty texts are skipped
    // because a static control can also hold just an icon.
    if (lstrcmpiA(name, windowClass) == 0 && text[0]) return text;
  }
  return {};
}

// Alt+A opens the file dialog; the chosen path is listed once, whatever its letter case.
void ConfigureAddCase(const std::string& scr) {
  // Without stored settings there is no picture from an earlier run, so a count of 1 can only come
  // from the file chosen here.
  DeleteKey(kSettingsKey);
  const std::string picture = WritePicture("halvick-add.bmp", 8, 8, RGB(0, 0, 255));
  Process process(scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return;
  const HWND list = GetDlgItem(dialog, kImgList);
  // CharLowerA changes its buffer in place, so it works on a temporary copy and picture keeps its
  // case. The second round offers the same file in lower case, and the count must stay at 1.
  for (const std::string& typed : {picture, std::string(CharLowerA(std::string(picture).data()))}) {
    SetForegroundWindow(dialog);
    Settle(dialog);
    Type("a", true);
    HWND open = WaitOwned(dialog);
    Check(open != nullptr, "Alt+A opens a file dialog owned by the dialog");
    if (!open) return;
    Settle(open);
    Type(typed);
    Press(VK_RETURN);
    Check(WaitFor([&] { return !IsWindow(open); }), "Enter chooses the file");
    Settle(dialog);
    CheckEqual(static_cast<long>(SendMessageA(list, LB_GETCOUNT, 0, 0)), 1L,
               "one picture listed after choosing " + typed);
  }
  Press(VK_RETURN);
  Check(process.WaitEnd(), "OK ends the program");
  // Picture is the spelling chosen in the first round, so this also shows that the lower-case
  // duplicate did not replace it.
  CheckEqual(ReadText(kSettingsKey, "Image0"), picture, "the picture is saved");
}

// A swatch's access key and Space open the colour dialog at the swatch's colour; the colour
// chosen there is shown, and saved by OK.
void ConfigureColorCase(const std::string& scr) {
  PrepareSettings();
  Process process(scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return;
  Check((GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the dialog is topmost");
  SetForegroundWindow(dialog);
  Settle(dialog);
  Type("b", true);  // "&Background:" moves the focus to its swatch
  Press(VK_SPACE);
  HWND colour = WaitOwned(dialog);
  Check(colour != nullptr, "Alt+B, Space opens a colour dialog owned by the dialog");
  if (!colour) return;
  Settle(colour);
  // The colour dialog's red, green and blue boxes (706, 707, 708) start from the swatch.
  CheckEqual(
      ControlText(colour, 706) + "," + ControlText(colour, 707) + "," + ControlText(colour, 708),
      std::string("255,0,0"), "the colour dialog starts from the swatch's colour");
  // Only green and blue are changed; red keeps the 255 it took from the swatch, which makes the
  // expected result RGB(255, 128, 64).
  SetDlgItemTextA(colour, 707, "128");
  SetDlgItemTextA(colour, 708, "64");
  // Gives the colour dialog time to take over the typed numbers before OK is sent.
  Settle(colour);
  SendMessageA(colour, WM_COMMAND, IDOK, 0);
  Check(WaitFor([&] { return !IsWindow(colour); }), "OK closes the colour dialog");
  Settle(dialog);
  Press(VK_RETURN);
  Check(process.WaitEnd(), "Enter saves and ends the program");
  // The expected text is the decimal COLORREF: 255 + 128 * 256 + 64 * 65536 = 4227327.
  CheckEqual(ReadText(kSettingsKey, "BackgroundColor"), std::to_string(RGB(255, 128, 64)),
             "the chosen colour is saved");
}

// Add with a full list says so in a message box owned by the dialog.
void ConfigureFullListCase(const std::string& scr) {
  PrepareSettings();
  // Overwrites Image0 and Image1 from PrepareSettings and adds the names up to Image99, which
  // makes exactly 100 pictures.
  for (int i = 0; i < 100; ++i) {
    WriteText(kSettingsKey, ("Image" + std::to_string(i)).c_str(),
              "C:\\pics\\" + std::to_string(i) + ".bmp");
  }
  Process process(scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return;
  SetForegroundWindow(dialog);
  Settle(dialog);
  Type("a", true);
  HWND box = WaitOwned(dialog);
  Check(box != nullptr, "Alt+A with 100 pictures opens a message box owned by the dialog");
  if (!box) return;
  Settle(box);
  char caption[256] = {};
  GetWindowTextA(box, caption, sizeof caption);
  CheckEqual(std::string(caption), std::string("Halvick Maze Screen Saver"), "its caption");
  const std::string text = ChildText(box, "Static");
  // A position of 0 means that the text begins with these words; whatever follows them is left
  // open and printed with the result.
  Check(text.find("The picture list is full") == 0, "it says the list is full: " + text);
  Press(VK_RETURN);
  Check(WaitFor([&] { return !IsWindow(box); }), "Enter closes the message box");
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  Check(process.WaitEnd(), "the close box ends the program");
}

// Escape closes the dialog without saving anything.
void ConfigureCancelCase(const std::string& scr) {
  PrepareSettings();
  // Taken before the program starts, so a write at any point of its run would show in the
  // comparison at the end.
  const auto before = ReadValues(kSettingsKey);
  Process process(scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return;
  SetForegroundWindow(dialog);
  Settle(dialog);
  Type("x", true);
  // 12 lies between the stored minimum of 8 and the upper limit of 40, so no lost-focus rule
  // alters it. With the option button changed below, the dialog holds two unsaved edits when
  // Escape is pressed.
  Type("12");
  Press(VK_TAB);
  Type("s", true);
  Press(VK_UP);
  Settle(dialog);
  CheckEqual(ControlText(dialog, kMaxWidth), std::string("12"), "the edit shows");
  Press(VK_ESCAPE);
  Check(process.WaitEnd(), "Escape ends the program");
  Check(ReadValues(kSettingsKey) == before, "nothing was written");
}

// The saver's picture: every wall-coloured pixel lies on the grid of one hall width.
bool CheckMaze(const std::vector<COLORREF>& pixels, int width, int height, COLORREF wall,
               int hall) {
  // The bounds start inverted, so the first wall pixel sets all four of them.
  int left = width, top = height, right = -1, bottom = -1;
  long walls = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixels[static_cast<std::size_t>(y * width + x)] != wall) continue;
      ++walls;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  // Fewer wall pixels than one full line across the screen can't be a finished maze. Returning
  // here also keeps the inverted bounds of an empty picture out of the arithmetic below.
  if (walls < width) return false;  // no maze yet
  long stray = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (pixels[static_cast<std::size_t>(y * width + x)] != wall) continue;
      // A pixel is on the grid when it lies on a vertical or a horizontal line, so it is stray
      // only if both remainders differ from 0. With left 9 and a hall of 20, x = 29 is on a line
      // for every y, while x = 30 needs a matching y.
      if ((x - left) % hall != 0 && (y - top) % hall != 0) ++stray;
    }
  }
  const bool aligned = (right - left) % hall == 0 && (bottom - top) % hall == 0;
  // The margins on opposite sides may differ by one pixel, as an odd remainder can't be split
  // evenly. On a width of 640, walls from 9 to 629 leave 9 and 10, and the span of 620 is 31 halls
  // of 20.
  const bool centred =
      std::abs(left - (width - 1 - right)) <= 1 && std::abs(top - (height - 1 - bottom)) <= 1;
  std::printf("  walls from (%d, %d) to (%d, %d), %ld wall pixels, %ld off the grid\n", left, top,
              right, bottom, walls, stray);
  return stray == 0 && aligned && centred;
}

// Copies the screen into memory and returns it row by row from the top, so pixel (x, y) is at y *
// width + x. A non-empty path also writes the picture as a bitmap file, replacing one already
// there.
std::vector<COLORREF> Screenshot(int width, int height, const std::string& bmpPath) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run from top to bottom, as on the screen. At 32 bits a pixel
  // the rows need no padding either, so the bits can be read as one plain array.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  // GDI may batch its drawing, so the copy has to be completed before the bits are read directly.
  GdiFlush();
  std::vector<COLORREF> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const auto* source = static_cast<const DWORD*>(bits);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const DWORD p = source[i];  // 0x00RRGGBB
    // The bitmap has blue in the lowest byte and a COLORREF has red there, so the channels are
    // swapped to make the pixels comparable with RGB values.
    pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  if (!bmpPath.empty()) {
    // Opaque pixels, for viewers that read the fourth byte as alpha.
    auto* opaque = static_cast<DWORD*>(bits);
    // Pixels was filled before this, so the returned colours keep a fourth byte of 0 and still
    // compare equal to RGB values.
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
  // A bitmap can't be deleted while it is selected into a device context, so the previous one goes
  // back first. The bits belong to the bitmap and are gone after DeleteObject.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// "/S": the window covers the screen with the cursor hidden and draws a maze; a second "/S"
// ends at once; a key ends the saver.
void SaverCase(const std::string& scr, const std::string& shot) {
  DeleteKey(kSettingsKey);
  // Fixed colours make the walls pure white on black, and the narrow bounds of 20 and 21 go with
  // the hall width of 20 that CheckMaze is given below.
  const std::pair<const char*, const char*> values[] = {
      {"RandomColors", "False"}, {"BackgroundColor", "0"},  {"WallColor", "16777215"},
      {"AheadColor", "65280"},   {"BacktrackColor", "255"}, {"MinHallWidth", "20"},
      {"MaxHallWidth", "21"}};
  for (const auto& [name, text] : values) WriteText(kSettingsKey, name, text);
  // A picture the maze makes room for, in a colour of its own.
  const COLORREF magenta = RGB(255, 0, 255);
  WriteText(kSettingsKey, "Image0", WritePicture("halvick-picture.bmp", 50, 30, magenta));
  Process process(scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window has its caption");
  if (!saver) return;
  Settle(saver);
  RECT rect{};
  GetWindowRect(saver, &rect);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  Check(rect.left == 0 && rect.top == 0 && rect.right == width && rect.bottom == height,
        "the window covers the screen");
  const LONG exStyle = GetWindowLongA(saver, GWL_EXSTYLE);
  Check((exStyle & WS_EX_TOPMOST) != 0, "the window is topmost");
  Check((exStyle & WS_EX_TOOLWINDOW) != 0 && (exStyle & WS_EX_APPWINDOW) == 0,
        "the window has no taskbar button");
  // WS_CAPTION consists of two style bits, so the masked value is compared with the whole
  // constant; a test for non-zero would also react to just one of them.
  Check((GetWindowLongA(saver, GWL_STYLE) & WS_CAPTION) != WS_CAPTION, "the window has no border");
  const int count = CursorCount(saver);
  Check(count <= -6, "the cursor count is " + std::to_string(count) + ", -6 or lower");

  bool maze = false;
  WaitFor([&] {
    // Each poll takes a new picture and overwrites the screenshot file, so the file ends up
    // showing the maze that passed, or the last attempt if none did.
    maze = CheckMaze(Screenshot(width, height, shot), width, height, RGB(255, 255, 255), 20);
    return maze || !process.Running();
  });
  Check(maze, "the screen shows a maze of hall width 20 in the wall colour");
  long pictured = 0;
  // Each match adds 1. The total must be exactly 50 * 30 = 1500, so a clipped or covered picture
  // fails, and so does a second copy.
  for (const COLORREF pixel : Screenshot(width, height, "")) pictured += pixel == magenta;
  CheckEqual(pictured, 50L * 30L, "the picture is shown whole");

  Process second(scr, "/S");
  Check(second.WaitEnd(), "a second /S ends at once");
  // The first saver is still running, so one window is its own; two would mean that the second
  // start had opened another.
  CheckEqual(CountWindows(kSaverTitle), 1, "and opens no window");

  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), "a key press ends the saver");
  CheckEqual(CountWindows(kSaverTitle), 0, "its window is gone");
}

// Alt+U opens the About box over the dialog; Enter closes it and the dialog goes on.
void AboutCase(const std::string& scr, const std::string& shot) {
  DeleteKey(kSettingsKey);
  Process process(scr, "/C");
  HWND dialog = WaitWindow(process, kDialogTitle);
  Check(dialog != nullptr, "the dialog opens");
  if (!dialog) return;
  SetForegroundWindow(dialog);
  Settle(dialog);
  Type("u", true);
  HWND about = WaitWindow(process, "About Halvick Maze Screen Saver");
  Check(about != nullptr, "Alt+U opens the About box with its caption");
  if (!about) return;
  Settle(about);
  // WaitWindow finds the box by caption and process only, so the ownership is checked separately
  // here.
  Check(GetWindow(about, GW_OWNER) == dialog, "the About box belongs to the dialog");
  Check((GetWindowLongA(about, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the About box is topmost");
  // Control ids count within one form, so kFirstControlId + 1 is the title here although the same
  // number is kStaticColors in the settings dialog.
  CheckEqual(ControlText(about, kFirstControlId + 1), std::string("Halvick Maze Screen Saver"),
             "lblTitle");
  CheckEqual(ControlText(about, kFirstControlId + 2), std::string("Version 0.0.123"), "lblVersion");
  // Called only for the file it writes; the returned pixels are not used.
  Screenshot(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), shot);
  Press(VK_RETURN);
  Check(WaitFor([&] { return !IsWindow(about); }), "Enter closes the About box");
  Check(process.Running() && IsWindowVisible(dialog), "the dialog stays open");
  Press(VK_ESCAPE);
  Check(process.WaitEnd(), "Escape in the dialog then ends the program");
}

// For the CPU benchmark, not a test: "/S" with the default settings for the given seconds,
// then a key.
void RunSaverFor(const std::string& scr, int seconds) {
  DeleteKey(kSettingsKey);
  Process process(scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window opens");
  if (!saver) return;
  // This sleep is the length of the run being measured, not a wait for some state, so it has no
  // condition to poll.
  Sleep(static_cast<DWORD>(seconds) * 1000);
  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), "a key press ends the saver");
}

// The movement rule through real pointer moves: three moves leave the saver running, as does
// a move message at the same place; the fourth move ends it.
void MouseCase(const std::string& scr) {
  DeleteKey(kSettingsKey);
  // Set before the saver starts, so the starting place is known and every later target differs
  // from the place before it.
  SetCursorPos(500, 400);
  Process process(scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window opens");
  if (!saver) return;
  Settle(saver);
  const auto moveTo = [&](int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute mouse input spans 0 to 65535 over the screen whatever its size. On a screen 1024
    // pixels wide, x = 510 becomes 510 * 65535 / 1023 = 32671.
    input.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    // Windows merges mouse moves that are still waiting in the queue, so each one has to be
    // handled before the next is sent or the count of moves would be too low.
    Settle(saver);
  };
  moveTo(510, 400);
  moveTo(520, 400);
  moveTo(530, 400);
  Check(process.Running(), "three moves leave the saver running");
  // Repeats the position of the third move. If the saver counted messages instead of changes of
  // place, this would be the fourth and end it.
  PostMessageA(saver, WM_MOUSEMOVE, 0, MAKELPARAM(530, 400));
  Settle(saver);
  Check(process.Running(), "a move message at the same place is no move");
  moveTo(540, 400);
  Check(process.WaitEnd(), "the fourth move ends the saver");
}

// Switches that open nothing end at once without a window: the preview, the password
// change (passed on to the system), a dash for the slash, a blank before the switch.
void NoWindowCase(const std::string& scr) {
  for (const char* arguments : {"/P 1234", "/p", "/A 1234", "-s", " /s", "/X"}) {
    Process process(scr, arguments);
    bool window = false;
    const bool ended = WaitFor([&] {
      // Once a window has been seen the flag stays set, so one that opens and closes again before
      // the process ends still fails the check. It is sampled at the polling interval of WaitFor.
      window = window || CountWindows(kSaverTitle) > 0 || CountWindows(kDialogTitle) > 0;
      return !process.Running();
    });
    const std::string what = std::string("\"") + arguments + "\"";
    Check(ended, what + " ends");
    Check(!window, what + " creates no window");
  }
}

// The consumer platform's password path with the test provider (or none) beside the .scr.
void PasswordCase(const std::string& scr, bool provider) {
  WriteText("Control Panel\\Desktop", "ScreenSaveUsePassword", "1");
  // Removes the Calls and Cursor values of an earlier run, since the checks below expect the
  // number of calls to begin from nothing.
  DeleteKey(kProviderKey);
  // Answer "0" stands for a refused password and "1" for an accepted one. It is written before the
  // saver starts, so it is in place when the first key arrives.
  WriteText(kProviderKey, "Answer", "0");
  Process process(scr, "/S");
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window opens");
  if (!saver) return;
  Settle(saver);
  if (provider) {
    SetForegroundWindow(saver);
    Press(VK_SPACE);
    Check(WaitFor([] { return ReadText(kProviderKey, "Calls") == "1"; }),
          "a key asks the provider once");
    Settle(saver);
    Check(process.Running(), "a refused password keeps the saver running");
    const std::string during = ReadText(kProviderKey, "Cursor");
    // An empty text is ruled out first because std::stoi throws when it finds no number.
    Check(!during.empty() && std::stoi(during) >= 6,
          "the cursor count is " + during + " during the password dialog, 6 or higher");
    const int count = CursorCount(saver);
    Check(count <= -6, "the cursor count is " + std::to_string(count) + " again, -6 or lower");
    // Must come before the second key press, or the provider would refuse again and the saver
    // would keep running.
    WriteText(kProviderKey, "Answer", "1");
  }
  // With a provider this is the second key and meets the accepting answer; without one it is the
  // first and only key.
  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), provider ? "an accepted password ends the saver"
                                    : "without a provider the close is allowed");
  if (provider) CheckEqual(ReadText(kProviderKey, "Calls"), std::string("2"), "asked twice");
}

}  // namespace

// Runs the one case named on the command line and returns 0 when every check held, 1 when at least
// one failed, and 2 for missing arguments or an unknown case, where nothing was tested.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: wine_driver CASE SCR [SCREENSHOT]\n");
    return 2;
  }
  const std::string which = argv[1];
  const std::string scr = argv[2];
  // The optional argument depends on the case: a screenshot path for saver and about, a number of
  // seconds for run-saver. Other cases ignore it.
  const std::string artefact = argc > 3 ? argv[3] : "";
  if (which == "resources") {
    ResourcesCase(scr);
  } else if (which == "configure-shows") {
    ConfigureShowsCase(scr);
  } else if (which == "configure-edit") {
    ConfigureEditCase(scr);
  } else if (which == "configure-add") {
    ConfigureAddCase(scr);
  } else if (which == "configure-color") {
    ConfigureColorCase(scr);
  } else if (which == "configure-full-list") {
    ConfigureFullListCase(scr);
  } else if (which == "configure-cancel") {
    ConfigureCancelCase(scr);
  } else if (which == "saver") {
    SaverCase(scr, artefact);
  } else if (which == "about") {
    AboutCase(scr, artefact);
  } else if (which == "run-saver") {
    // Without the argument the saver runs for 20 seconds. Text that is not a number makes atoi
    // return 0, and the key then follows without a pause.
    RunSaverFor(scr, artefact.empty() ? 20 : std::atoi(artefact.c_str()));
  } else if (which == "mouse") {
    MouseCase(scr);
  } else if (which == "no-window") {
    NoWindowCase(scr);
  } else if (which == "password") {
    PasswordCase(scr, true);
  } else if (which == "no-provider") {
    PasswordCase(scr, false);
  } else {
    std::printf("unknown case %s\n", which.c_str());
    return 2;
  }
  return failures == 0 ? 0 : 1;
}
