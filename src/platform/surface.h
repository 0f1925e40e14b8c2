#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvick {

// A colour: red + 256 * green + 65536 * blue, each 0 .. 255 (0x00BBGGRR).
using Color = std::int32_t;

// Size of a loaded picture in pixels.
struct PictureSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Size of the window in twips, with the number of twips per pixel on each axis.
struct WindowMetrics {
  double WidthTwips = 0;
  double HeightTwips = 0;
  double TwipsPerPixelX = 15;
  double TwipsPerPixelY = 15;
};

// The saver window as the engine draws on it. Coordinates are pixels with the origin at the
// window's top-left corner, x to the right and y downward; they may lie outside the window,
// where drawing is clipped.
class Surface {
 public:
  virtual ~Surface() = default;

  // Sets the colour that every later clearing of the window uses. Does not clear by itself.
  virtual void SetBackColor(Color color) = 0;

  // Sets the colour of drawing calls that pass none. The engine always passes one.
  virtual void SetForeColor(Color color) = 0;

  // Clears the whole window to the background colour and runs the paint handler (which
  // draws the maze) before returning.
  virtual void Refresh() = 0;

  // A solid line one pixel wide from (x1, y1) to (x2, y2) in the colour, over what is there.
  // Whether the end point itself is drawn is the binding's choice.
  virtual void DrawLine(float x1, float y1, float x2, float y2, Color color) = 0;

  // A filled rectangle with corners (x, y) and (x + dx, y + dy) in the colour; dx or dy may be
  // negative. Whether the far edges are drawn is the binding's choice.
  virtual void DrawBox(float x, float y, float dx, float dy, Color color) = 0;

  // Loads the picture file at path into the picture control and returns its size in pixels.
  // On failure (missing, unreadable or unsupported file) returns nothing, and the control
  // keeps the picture it had.
  virtual std::optional<PictureSize> LoadPicture(const std::string& path) = 0;

  // Position of the picture control's top-left corner in pixels; may be fractional.
  virtual void SetPictureTop(float top) = 0;
  virtual void SetPictureLeft(float left) = 0;

  // Shows the picture control over the background, or hides it.
  virtual void SetPictureVisible(bool visible) = 0;

  // The window's size in twips and the twips per pixel on each axis.
  virtual WindowMetrics Metrics() const = 0;
};

}  // namespace halvick
