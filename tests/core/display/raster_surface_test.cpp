#include "display/raster_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace halvick {
namespace {

constexpr Color kBack = RgbColor(0, 0, 64);
constexpr Color kOtherBack = RgbColor(30, 30, 30);
constexpr Color kInk = RgbColor(200, 10, 0);
constexpr Color kPictureColor = RgbColor(0, 255, 0);
constexpr Color kOtherPictureColor = RgbColor(255, 0, 255);

// A binding's surface over memory of its own. Its "files" are pictures of one colour each,
// known by name; DrawPicture covers the place with that colour within the pixels, as a
// binding's scaled drawing of such a picture does.
class MemorySurface : public RasterSurface {
 public:
  struct File {
    PictureSize Size;
    Color Fill;
  };

  MemorySurface() : RasterSurface(kDibRgb) {}

  // A window of the logical size, or of the device size when device is set.
  void Resize(std::int32_t width, std::int32_t height, double scale, bool device = false) {
    SetScale(scale);
    const std::int32_t logicalWidth = device ? LogicalLength(width) : width;
    const std::int32_t logicalHeight = device ? LogicalLength(height) : height;
    width_ = device ? width : DeviceLength(width);
    height_ = device ? height : DeviceLength(height);
    pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
    AttachPixels(pixels_.data(), width_, width_, height_, logicalWidth, logicalHeight);
  }

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  Color At(std::int32_t x, std::int32_t y) const {
    const std::uint32_t pixel = pixels_[static_cast<std::size_t>(y * width_ + x)];
    return RgbColor((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // The smallest rectangle around the pixels of the colour, and how many there are.
  PixelRect BoundsOf(Color color, long* count = nullptr) const {
    PixelRect bounds{width_, height_, 0, 0};
    long n = 0;
    for (std::int32_t y = 0; y < height_; ++y) {
      for (std::int32_t x = 0; x < width_; ++x) {
        if (At(x, y) != color) continue;
        ++n;
        bounds = {std::min(bounds.Left, x), std::min(bounds.Top, y), std::max(bounds.Right, x + 1),
                  std::max(bounds.Bottom, y + 1)};
      }
    }
    if (count) *count = n;
    return bounds.Empty() ? PixelRect{} : bounds;
  }

  std::map<std::string, File> Files;
  std::vector<PixelRect> Drawn;  // every place DrawPicture was given

 protected:
  std::optional<PictureSize> ReadPicture(const std::string& path) override {
    const auto file = Files.find(path);
    if (file == Files.end()) return std::nullopt;
    picture_ = file->second;
    return picture_.Size;
  }
  void DrawPicture(PixelRect place) override {
    Drawn.push_back(place);
    for (std::int32_t y = std::max(place.Top, 0); y < std::min(place.Bottom, height_); ++y) {
      for (std::int32_t x = std::max(place.Left, 0); x < std::min(place.Right, width_); ++x) {
        pixels_[static_cast<std::size_t>(y * width_ + x)] = kDibRgb.PixelOf(picture_.Fill);
      }
    }
  }

 private:
  std::vector<std::uint32_t> pixels_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  File picture_{};
};

// Where the base puts the picture in device pixels, and what the window measures, at the
// scales a screen has: the edges of the picture's logical place go through D, so its device
// size is what its logical size covers there, and the maze is laid out on the logical size.
TEST(RasterSurface, PlacesThePictureAndMeasuresTheWindowAtEachScale) {
  struct Case {
    const char* What;
    double Scale;
    bool Device;  // the size below is in device pixels
    std::int32_t Width, Height;
    std::int32_t DeviceWidth, DeviceHeight, LogicalWidth, LogicalHeight;
    PixelRect Shown;  // the 4 x 2 picture at logical (3.5, 1)
  };
  const Case cases[] = {
      {"logical 10 x 6 at 1", 1, false, 10, 6, 10, 6, 10, 6, {3, 1, 7, 3}},
      {"logical 10 x 6 at 1.5", 1.5, false, 10, 6, 15, 9, 10, 6, {5, 2, 11, 5}},
      {"logical 10 x 6 at 2", 2, false, 10, 6, 20, 12, 10, 6, {6, 2, 14, 6}},
      {"device 21 x 13 at 2", 2, true, 21, 13, 21, 13, 10, 6, {6, 2, 14, 6}},
      {"device 16 x 10 at 1.5", 1.5, true, 16, 10, 16, 10, 10, 6, {5, 2, 11, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    MemorySurface surface;
    surface.Files["p"] = {{4, 2}, kPictureColor};
    surface.SetBackColor(kBack);
    surface.Resize(c.Width, c.Height, c.Scale, c.Device);
    EXPECT_EQ(surface.Width(), c.DeviceWidth);
    EXPECT_EQ(surface.Height(), c.DeviceHeight);
    const WindowMetrics metrics = surface.Metrics();
    EXPECT_EQ(metrics.WidthTwips, c.LogicalWidth * 15);
    EXPECT_EQ(metrics.HeightTwips, c.LogicalHeight * 15);
    EXPECT_EQ(metrics.TwipsPerPixelX, 15);
    EXPECT_EQ(metrics.TwipsPerPixelY, 15);

    const auto size = surface.LoadPicture("p");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->Width, 4);
    EXPECT_EQ(size->Height, 2);
    surface.SetPictureLeft(3.5f);  // half pixels round down
    surface.SetPictureTop(1);
    surface.SetPictureVisible(true);
    EXPECT_EQ(surface.PictureRect(), c.Shown);
    surface.PixelRaster()->TakeDirty();
    surface.Refresh();
    long shown = 0, back = 0;
    EXPECT_EQ(surface.BoundsOf(kPictureColor, &shown), c.Shown);
    surface.BoundsOf(kBack, &back);
    const long area = (c.Shown.Right - c.Shown.Left) * (c.Shown.Bottom - c.Shown.Top);
    EXPECT_EQ(shown, area);
    EXPECT_EQ(back, long{c.DeviceWidth} * c.DeviceHeight - area);
    EXPECT_EQ(surface.PixelRaster()->TakeDirty(), (PixelRect{0, 0, c.DeviceWidth, c.DeviceHeight}));
  }
}

// A refresh clears to the background, draws the shown picture, then runs the paint handler,
// whose lines and boxes go through the raster by the surface contract.
TEST(RasterSurface, RefreshClearsDrawsThePictureThenRunsThePaintHandler) {
  MemorySurface surface;
  surface.Files["p"] = {{2, 2}, kPictureColor};
  surface.Resize(8, 4, 1);
  surface.DrawBox(0, 0, 8, 4, kInk);
  ASSERT_TRUE(surface.LoadPicture("p"));
  surface.SetPictureLeft(4);
  surface.SetPictureTop(1);
  surface.SetPictureVisible(true);
  surface.SetBackColor(kBack);
  int paints = 0;
  surface.SetPaintHandler([&] {
    ++paints;
    EXPECT_EQ(surface.BoundsOf(kInk), PixelRect{});
    EXPECT_EQ(surface.BoundsOf(kPictureColor), (PixelRect{4, 1, 6, 3}));
    surface.DrawLine(0, 3, 1, 3, kInk);
    surface.DrawBox(7, 0, 1, 1, kInk);
  });
  surface.Refresh();
  EXPECT_EQ(paints, 1);
  long ink = 0, back = 0;
  surface.BoundsOf(kInk, &ink);
  surface.BoundsOf(kBack, &back);
  EXPECT_EQ(ink, 3);
  EXPECT_EQ(back, 8 * 4 - 4 - 3);
  // A refresh without a paint handler only clears and shows the picture.
  surface.SetPaintHandler(nullptr);
  surface.Refresh();
  EXPECT_EQ(surface.BoundsOf(kInk), PixelRect{});
  // The surface's raster is the one its lines and boxes go through.
  ASSERT_NE(surface.PixelRaster(), nullptr);
  surface.PixelRaster()->DrawBox(0, 0, 1, 1, kInk);
  EXPECT_EQ(surface.At(0, 0), kInk);
}

// A shown picture follows every change at once: moved, replaced, hidden, its old place shows
// the background; a file that cannot be read changes nothing.
TEST(RasterSurface, AShownPictureFollowsEachChangeAndLeavesTheBackgroundBehind) {
  MemorySurface surface;
  surface.Files["small"] = {{2, 2}, kPictureColor};
  surface.Files["wide"] = {{5, 1}, kOtherPictureColor};
  surface.SetBackColor(kBack);
  surface.Resize(12, 8, 2);
  ASSERT_TRUE(surface.LoadPicture("small"));
  // Loaded and placed while hidden: nothing drawn yet.
  surface.SetPictureLeft(1);
  surface.SetPictureTop(1);
  EXPECT_TRUE(surface.Drawn.empty());
  EXPECT_FALSE(surface.PictureShown());

  struct Step {
    const char* What;
    std::function<void()> Change;
    PixelRect Small, Wide;  // where each picture's colour lies afterwards
  };
  const Step steps[] = {
      {"shown", [&] { surface.SetPictureVisible(true); }, {2, 2, 6, 6}, {}},
      {"moved right", [&] { surface.SetPictureLeft(4); }, {8, 2, 12, 6}, {}},
      {"moved down", [&] { surface.SetPictureTop(2.9f); }, {8, 4, 12, 8}, {}},
      {"an unreadable file",
       [&] { EXPECT_FALSE(surface.LoadPicture("missing")); },
       {8, 4, 12, 8},
       {}},
      {"replaced by a wider one",
       [&] { EXPECT_TRUE(surface.LoadPicture("wide")); },
       {},
       {8, 4, 18, 6}},
      {"moved far outside", [&] { surface.SetPictureLeft(1e30f); }, {}, {}},
      {"moved to a place that is no number",
       [&] { surface.SetPictureLeft(std::numeric_limits<float>::quiet_NaN()); },
       {},
       {0, 4, 10, 6}},
      {"hidden", [&] { surface.SetPictureVisible(false); }, {}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    step.Change();
    EXPECT_EQ(surface.BoundsOf(kPictureColor), step.Small);
    EXPECT_EQ(surface.BoundsOf(kOtherPictureColor), step.Wide);
    long back = 0, small = 0, wide = 0;
    surface.BoundsOf(kBack, &back);
    surface.BoundsOf(kPictureColor, &small);
    surface.BoundsOf(kOtherPictureColor, &wide);
    EXPECT_EQ(back + small + wide, 24 * 16) << "only the background and the picture";
  }
  // Hidden, a refresh draws no picture; shown again, it is back where it was placed.
  surface.Drawn.clear();
  surface.Refresh();
  EXPECT_TRUE(surface.Drawn.empty());
  surface.SetPictureVisible(true);
  EXPECT_EQ(surface.BoundsOf(kOtherPictureColor), (PixelRect{0, 4, 10, 6}));
}

// The colours and the handlers the binding gives, and new pixels cleared to the background
// with the shown picture over it.
TEST(RasterSurface, HandsOnColourChangesAndCoversTheScreenThroughTheBinding) {
  MemorySurface surface;
  int backChanges = 0, covers = 0;
  surface.SetBackColorHandler([&] { ++backChanges; });
  surface.SetCoverHandler([&] {
    ++covers;
    surface.Resize(6, 4, 1.5);
  });
  surface.SetBackColor(kBack);
  EXPECT_EQ(backChanges, 1);
  EXPECT_EQ(surface.BackColor(), kBack);
  surface.CoverScreen();
  EXPECT_EQ(covers, 1);
  EXPECT_EQ(surface.LogicalWidth(), 6);
  EXPECT_EQ(surface.LogicalHeight(), 4);
  EXPECT_EQ(surface.BoundsOf(kBack), (PixelRect{0, 0, 9, 6}));
  EXPECT_TRUE(surface.HasDirty());

  // A new background takes effect at the next clearing, not before.
  surface.SetBackColor(kOtherBack);
  EXPECT_EQ(backChanges, 2);
  EXPECT_EQ(surface.BoundsOf(kBack), (PixelRect{0, 0, 9, 6}));
  surface.SetForeColor(kInk);
  surface.Files["p"] = {{2, 2}, kPictureColor};
  ASSERT_TRUE(surface.LoadPicture("p"));
  surface.SetPictureVisible(true);
  surface.Resize(4, 4, 1);
  EXPECT_EQ(surface.BoundsOf(kPictureColor), (PixelRect{0, 0, 2, 2}));
  long back = 0;
  surface.BoundsOf(kOtherBack, &back);
  EXPECT_EQ(back, 16 - 4);

  // Handlers taken away are not called.
  surface.SetBackColorHandler(nullptr);
  surface.SetCoverHandler(nullptr);
  surface.SetBackColor(kBack);
  surface.CoverScreen();
  EXPECT_EQ(backChanges, 2);
  EXPECT_EQ(covers, 1);
}

}  // namespace
}  // namespace halvick
