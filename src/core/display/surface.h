#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/color.h"

namespace halvick {

class Raster;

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

// The saver window as the core draws on it. Coordinates are pixels with the origin at the
// window's top-left corner, x to the right and y downward; they may lie outside the window,
// where drawing is clipped. Pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1).
// Every binding covers exactly the pixels stated here, so all of them show the same maze
// pixel for pixel. Colours are 0x00BBGGRR; the top byte is ignored.
class Surface {
 public:
  virtual ~Surface() = default;

  // Places the window at the screen's top-left corner with the full size of the screen.
  virtual void CoverScreen() = 0;

  // Sets the colour that every later clearing of the window uses. Does not clear by itself.
  virtual void SetBackColor(Color color) = 0;

  // Sets the colour of drawing calls that pass none. The core always passes one.
  virtual void SetForeColor(Color color) = 0;

  // Clears the whole window to the background colour and runs the paint handler (which
  // draws the maze) before returning.
  virtual void Refresh() = 0;

  // A solid line one pixel wide in the colour, over what is there. The core passes whole
  // numbers and only horizontal or vertical lines: from (x1, y1) to (x2, y2) it covers every
  // pixel between the two points, both end points included.
  virtual void DrawLine(float x1, float y1, float x2, float y2, Color color) = 0;

  // A filled rectangle in the colour with corners (x, y) and (x + dx, y + dy); dx or dy may
  // be negative. The core passes whole numbers. On each axis it covers the pixels from the
  // smaller coordinate up to, but not including, the larger one: the far edges are not
  // drawn, so the box is |dx| x |dy| pixels and a box with dx or dy 0 draws nothing.
  virtual void DrawBox(float x, float y, float dx, float dy, Color color) = 0;

  // Loads the picture file at path into the picture control and returns its size in pixels.
  // On failure (missing, unreadable or unsupported file) returns nothing, and the control
  // keeps the picture it had.
  virtual std::optional<PictureSize> LoadPicture(const std::string& path) = 0;

  // Position of the picture control's top-left corner in pixels; may hold a half pixel,
  // which the binding rounds down.
  virtual void SetPictureTop(float top) = 0;
  virtual void SetPictureLeft(float left) = 0;

  // Shows the picture control over the background, or hides it.
  virtual void SetPictureVisible(bool visible) = 0;

  // The window's size in twips and the twips per pixel on each axis.
  virtual WindowMetrics Metrics() const = 0;

  // The core's raster that DrawLine and DrawBox draw through, if the surface has one: the
  // full repaint then draws its lines and boxes straight into it, the same pixels without a
  // call through the interface each. A surface whose DrawLine or DrawBox does anything else
  // returns nothing.
  virtual Raster* PixelRaster() { return nullptr; }
};

}  // namespace halvick
