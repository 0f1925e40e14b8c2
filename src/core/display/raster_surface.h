#pragma once

// What every binding's drawing surface shares: a Surface over the core's Raster, drawing into
// pixel memory that the binding hands it. The surface keeps the colours, the paint, cover and
// back-colour handlers, the window's logical size and its metrics, and the picture control's
// logical place, size and visibility, and it decides where the picture lies in device pixels.
// A binding keeps only what needs its system: the pixel memory, reading a picture file,
// drawing the picture into the memory, and presenting what changed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "display/raster.h"
#include "display/surface.h"

namespace halvick {

class RasterSurface : public Surface {
 public:
  static constexpr int kDrawsPerPoll = Raster::kDrawsPerPoll;

  explicit RasterSurface(PixelLayout layout);
  RasterSurface(const RasterSurface&) = delete;
  RasterSurface& operator=(const RasterSurface&) = delete;

  // Device pixels per logical pixel (out of range: 1). Takes effect with the next pixels the
  // binding hands over, which it sizes by DeviceLength or LogicalLength at this scale.
  void SetScale(double scale) { raster_.SetScale(scale); }
  double Scale() const { return raster_.Scale(); }
  // D(logical) at the scale, and the largest logical length whose D fits in device pixels.
  std::int32_t DeviceLength(std::int32_t logical) const;
  std::int32_t LogicalLength(std::int32_t device) const { return raster_.LogicalLength(device); }

  // The window's size in logical pixels, which Metrics reports and the maze is laid out on.
  std::int32_t LogicalWidth() const { return logicalWidth_; }
  std::int32_t LogicalHeight() const { return logicalHeight_; }

  Color BackColor() const { return back_; }
  // The paint handler, which Refresh runs after clearing and drawing the picture.
  void SetPaintHandler(std::function<void()> handler) { paint_ = std::move(handler); }
  // What CoverScreen does: the window places itself over the screen and hands new pixels.
  void SetCoverHandler(std::function<void()> handler) { cover_ = std::move(handler); }
  // Called when the background colour changes (the plain windows of the other screens).
  void SetBackColorHandler(std::function<void()> handler) { backChanged_ = std::move(handler); }
  // Called every kDrawsPerPoll lines and boxes of a refresh, which has no yields of its own,
  // so that input is handled while a long one runs. Once it returns false the rest of the
  // refresh draws nothing (the program is ending, or a new maze is to follow).
  void SetRefreshPoll(std::function<bool()> poll) { raster_.SetPoll(std::move(poll)); }

  // Whether anything changed since the binding last took the raster's dirty rectangle.
  bool HasDirty() const { return raster_.HasDirty(); }
  // Everything is to be presented again (the window was uncovered).
  void MarkAllDirty() { raster_.MarkAllDirty(); }

  // The picture control's device pixels: its logical place and size, each edge through D.
  // Empty while no picture is loaded.
  PixelRect PictureRect() const;
  bool PictureShown() const { return pictureVisible_ && pictureWidth_ > 0 && pictureHeight_ > 0; }

  void CoverScreen() override;
  void SetBackColor(Color color) override;
  void SetForeColor(Color color) override { fore_ = color; }
  // Clears to the background, draws the picture when it is shown, then runs the paint handler.
  void Refresh() override;
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override;
  void DrawBox(float x, float y, float dx, float dy, Color color) override;
  // Reads the file through the binding; a shown picture is replaced in place at once.
  std::optional<PictureSize> LoadPicture(const std::string& path) override;
  // A shown picture moves at once: its old place shows the background.
  void SetPictureTop(float top) override;
  void SetPictureLeft(float left) override;
  // Showing draws the picture; hiding puts the background in its place.
  void SetPictureVisible(bool visible) override;
  WindowMetrics Metrics() const override;
  Raster* PixelRaster() override { return &raster_; }

 protected:
  // Draws from now on into width x height device pixels, stride pixels from one row to the
  // next, that show a window of logicalWidth x logicalHeight logical pixels; clears them to
  // the background colour, with the picture over it when it is shown. Null pixels draw
  // nothing. The memory is the binding's and must outlive its use here.
  void AttachPixels(std::uint32_t* pixels, std::ptrdiff_t stride, std::int32_t width,
                    std::int32_t height, std::int32_t logicalWidth, std::int32_t logicalHeight);
  const Raster& PixelsRaster() const { return raster_; }

  // Reads the picture file and, when it can be shown, keeps it as the picture that
  // DrawPicture draws and returns its size in pixels; otherwise returns nothing and keeps the
  // picture it had.
  virtual std::optional<PictureSize> ReadPicture(const std::string& path) = 0;
  // Draws the kept picture into the pixels over the device rectangle place (which may reach
  // beyond them: clip), scaled to its size when that is not the picture's own. The surface
  // marks the place as changed.
  virtual void DrawPicture(PixelRect place) = 0;

 private:
  // Moves the picture's top or left edge to the whole pixel of place.
  void MovePicture(std::int32_t& edge, float place);
  // Draws the shown picture at its place, within the pixels.
  void ShowPicture();
  // The background where a shown picture lies: before its place, size or visibility changes.
  void ErasePicture();

  Raster raster_;
  std::int32_t logicalWidth_ = 0;
  std::int32_t logicalHeight_ = 0;
  Color back_ = 0;
  Color fore_ = 0;
  std::int32_t pictureLeft_ = 0;
  std::int32_t pictureTop_ = 0;
  std::int32_t pictureWidth_ = 0;
  std::int32_t pictureHeight_ = 0;
  bool pictureVisible_ = false;
  std::function<void()> paint_;
  std::function<void()> cover_;
  std::function<void()> backChanged_;
};

}  // namespace halvick
