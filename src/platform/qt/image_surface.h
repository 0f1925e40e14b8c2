#pragma once

#include <QImage>
#include <QRect>
#include <cstddef>
#include <functional>

#include "platform/qt/picture_file.h"
#include "platform/surface.h"

namespace halvick::qt {

// The saver window's backing image as the core draws on it. Horizontal and vertical lines and
// boxes are written straight into the pixels; what was drawn since the last presentation is
// kept as one rectangle, which the window takes to show only what changed.
class ImageSurface : public Surface {
 public:
  ImageSurface();

  // A new image of the size, cleared to the background colour.
  void Resize(int width, int height);
  const QImage& Image() const { return image_; }
  // What was drawn since the last call, and forgets it.
  QRect TakeDirty();
  bool HasDirty() const { return dirtyLeft_ < dirtyRight_ && dirtyTop_ < dirtyBottom_; }
  // Everything is to be shown again (the window was uncovered).
  void MarkAllDirty();
  Color BackColor() const { return back_; }
  // The paint handler, which Refresh runs after clearing.
  void SetPaintHandler(std::function<void()> handler) { paint_ = std::move(handler); }
  // What CoverScreen does: the window places itself over the screen and resizes the image.
  void SetCoverHandler(std::function<void()> handler) { cover_ = std::move(handler); }
  // Called when the background colour changes (the plain windows of the other screens).
  void SetBackColorHandler(std::function<void()> handler) { backChanged_ = std::move(handler); }
  // Called every kDrawsPerPoll lines and boxes of a refresh, which has no yields of its own
  // and takes a third of a second at 3840 x 2160, hall width 1, so that input is handled
  // while it runs. Once it returns false the rest of the refresh draws nothing: the program
  // is ending, or a new maze is to follow, and the picture would never be shown.
  void SetRefreshPoll(std::function<bool()> poll) { poll_ = std::move(poll); }
  static constexpr int kDrawsPerPoll = 1 << 16;
  // Where LoadPicture reads its files: the wait for a read is set here.
  PictureFiles& Pictures() { return pictures_; }

  void CoverScreen() override;
  void SetBackColor(Color color) override;
  void SetForeColor(Color color) override { fore_ = color; }
  void Refresh() override;
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override;
  void DrawBox(float x, float y, float dx, float dy, Color color) override;
  std::optional<PictureSize> LoadPicture(const std::string& path) override;
  void SetPictureTop(float top) override;
  void SetPictureLeft(float left) override;
  void SetPictureVisible(bool visible) override;
  WindowMetrics Metrics() const override;

  // 0x00BBGGRR as the image's 0xFFRRGGBB.
  static QRgb ToRgb(Color color);

 private:
  // Whether a draw is to be left out, polling during a refresh.
  bool Skip() {
    if (!refreshing_) return false;
    if (--drawsToPoll_ == 0) {
      drawsToPoll_ = kDrawsPerPoll;
      if (!abandoned_ && poll_ && !poll_()) abandoned_ = true;
    }
    return abandoned_;
  }
  // Fills [x0, x1) x [y0, y1), clipped to the image.
  void Fill(long x0, long y0, long x1, long y1, QRgb rgb);
  // Adds [x0, x1) x [y0, y1) to what changed.
  void Mark(long x0, long y0, long x1, long y1);
  void DrawPicture();
  QRect PictureRect() const;

  QImage image_;
  QRgb* pixels_ = nullptr;
  std::size_t stride_ = 0;  // pixels per row
  long width_ = 1;          // the image's size, kept here: QImage's accessors are calls
  long height_ = 1;
  QImage picture_;
  PictureFiles pictures_;
  // What changed since the last presentation: [left, right) x [top, bottom), empty at first.
  long dirtyLeft_ = 0, dirtyTop_ = 0, dirtyRight_ = 0, dirtyBottom_ = 0;
  Color back_ = 0;
  Color fore_ = 0;
  int pictureTop_ = 0;
  int pictureLeft_ = 0;
  bool pictureVisible_ = false;
  std::function<void()> paint_;
  std::function<void()> cover_;
  std::function<void()> backChanged_;
  std::function<bool()> poll_;
  int drawsToPoll_ = kDrawsPerPoll;
  bool refreshing_ = false;
  bool abandoned_ = false;
};

}  // namespace halvick::qt
