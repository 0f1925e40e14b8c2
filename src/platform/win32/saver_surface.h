#pragma once

// The saver window of the Win32 binding: a topmost popup over the primary screen with a
// backing DIB section that the core draws into, presented by the yield; plain windows in the
// background colour over every other monitor.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/win32/win32_services.h"

namespace halvick {
class Program;
}

namespace halvick::win32 {

class SaverSurface : public Surface, public Presenter {
 public:
  SaverSurface(Program& program, void* instance);
  SaverSurface(const SaverSurface&) = delete;
  SaverSurface& operator=(const SaverSurface&) = delete;
  ~SaverSurface() override;

  // Creates the saver window (hidden) and the windows over the other monitors.
  bool Create();
  // Shows the windows, above every other.
  void Show();
  void* Window() const { return window_; }

  void CoverScreen() override;
  void SetBackColor(Color color) override;
  void SetForeColor(Color color) override { foreColor_ = color; }
  void Refresh() override;
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override;
  void DrawBox(float x, float y, float dx, float dy, Color color) override;
  std::optional<PictureSize> LoadPicture(const std::string& path) override;
  void SetPictureTop(float top) override;
  void SetPictureLeft(float left) override;
  void SetPictureVisible(bool visible) override;
  WindowMetrics Metrics() const override;

  void Present() override;

  // The window procedure's work for the saver window and the monitor windows.
  std::intptr_t Handle(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  struct Backing;
  struct Picture;
  void Resize(int width, int height);
  void Fill(int left, int top, int right, int bottom, Color color);  // [left, right)
  void MarkDirty(int left, int top, int right, int bottom);
  void MarkPictureDirty();
  void PaintRegion(void* dc, int left, int top, int right, int bottom);

  Program& program_;
  void* instance_;
  void* window_ = nullptr;
  std::vector<void*> monitorWindows_;
  std::unique_ptr<Backing> backing_;
  std::unique_ptr<Picture> picture_;
  Color backColor_ = 0;
  Color foreColor_ = 0;
  void* backBrush_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  // What changed since the last present: [left, right) x [top, bottom); empty when left >= right.
  int dirtyLeft_ = 0, dirtyTop_ = 0, dirtyRight_ = 0, dirtyBottom_ = 0;
  // Where the mouse was at the last move, in screen coordinates.
  long lastMouseX_ = -1;
  long lastMouseY_ = -1;
};

}  // namespace halvick::win32
