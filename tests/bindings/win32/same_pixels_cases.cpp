// The same pixels on both platforms: the saver's screen under Wine against the Linux
// program's snapshot of the same seed, screen size and settings (same_pixels.sh makes the
// snapshot and the picture).

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cases.h"
#include "driver_support.h"

namespace halvick::wine {

namespace {

// The seed and the settings of same_pixels.sh's snapshot.
constexpr char kSeed[] = "7";

// A bitmap file's pixels, row by row from the top; empty when it does not load.
std::vector<COLORREF> ReadBitmap(const std::string& path, int& width, int& height) {
  auto bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap) return {};
  BITMAP size{};
  GetObjectA(bitmap, sizeof size, &size);
  width = size.bmWidth;
  height = std::abs(size.bmHeight);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> bits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  HDC screen = GetDC(nullptr);
  const int rows =
      GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  if (rows != height) return {};
  std::vector<COLORREF> pixels(bits.size());
  for (std::size_t i = 0; i < bits.size(); ++i) {
    const DWORD p = bits[i];  // 0x00RRGGBB
    pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  return pixels;
}

}  // namespace

// "/S --seed 7" with random colours kept visible (the default), hall width 32 (a walk of some
// seconds at two cells a frame), no pause before a solver try and one picture: once the solver has
// reached the exit, the screen holds exactly the snapshot's pixels (walls, the trail markers and
// the picture, in the colours the core drew and adjusted) for the rest pause. The artefact is the
// folder with the snapshot (linux.bmp) and the picture (picture.bmp); the last screenshot is left
// there as wine.bmp.
void SamePixelsCase(const CaseArguments& run) {
  const std::string folder = run.Artefact + "\\";
  int width = 0, height = 0;
  const std::vector<COLORREF> snapshot = ReadBitmap(folder + "linux.bmp", width, height);
  Check(!snapshot.empty(), "the Linux snapshot loads");
  if (snapshot.empty()) return;
  CheckEqual(width, GetSystemMetrics(SM_CXSCREEN), "the snapshot is as wide as the screen");
  CheckEqual(height, GetSystemMetrics(SM_CYSCREEN), "and as high");
  if (width != GetSystemMetrics(SM_CXSCREEN) || height != GetSystemMetrics(SM_CYSCREEN)) return;

  DeleteKey(kSettingsKey);
  const std::pair<const char*, const char*> values[] = {{"RandomColors", "True"},
                                                        {"MinHallWidth", "32"},
                                                        {"MaxHallWidth", "32"},
                                                        {"SolutionDelay", "0"}};
  for (const auto& [name, text] : values) WriteText(kSettingsKey, name, text);
  WriteText(kSettingsKey, "Image0", folder + "picture.bmp");

  Process process(run.Scr, std::string("/S --seed ") + kSeed);
  HWND saver = WaitWindow(process, kSaverTitle);
  Check(saver != nullptr, "the saver window opens");
  if (!saver) return;
  // Every screen on the way (the walls, then the trail growing) is a part of the last one;
  // the last one is held for the rest pause of about 2 s. The fewest differences seen are
  // reported if it never comes.
  std::vector<COLORREF> screen;
  std::size_t fewest = snapshot.size();
  WaitFor([&] {
    screen = Screenshot(width, height, "");
    std::size_t differ = 0;
    for (std::size_t i = 0; i < screen.size(); ++i) differ += screen[i] != snapshot[i];
    fewest = std::min(fewest, differ);
    return differ == 0 || !process.Running();
  });
  Screenshot(width, height, folder + "wine.bmp");
  Check(fewest == 0, "the screen shows the Linux snapshot's pixels");
  if (fewest != 0) {
    std::printf("  %zu pixels differ on the closest screen; on the last one:\n", fewest);
    int shown = 0;
    for (std::size_t i = 0; i < screen.size() && shown < 8; ++i) {
      if (screen[i] == snapshot[i]) continue;
      std::printf("  at (%zu, %zu): screen %06lx, snapshot %06lx\n",
                  i % static_cast<std::size_t>(width), i / static_cast<std::size_t>(width),
                  static_cast<unsigned long>(screen[i]), static_cast<unsigned long>(snapshot[i]));
      ++shown;
    }
  }
  SetForegroundWindow(saver);
  Press(VK_SPACE);
  Check(process.WaitEnd(), "a key press ends the saver");
}

}  // namespace halvick::wine
