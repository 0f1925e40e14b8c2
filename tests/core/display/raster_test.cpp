/*
 * Draws into small pixel buffers and compares the result with pictures written as text, with
 * rectangles worked out by hand or with a second drawing. Image owns the buffer that its Raster
 * writes to, and turns the pixels into text rows or ink bounds for the comparisons. The raster
 * also gathers a dirty rectangle, which TakeDirty returns and empties, so the order of the checks
 * on it matters. Further tests cover scaling, pixel values and the poll that can stop a paint. The
 * last one repaints a solved maze twice, straight into a raster and through surface calls, and
 * expects identical pixels.
 */
#include "display/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/maze.h"
#include "maze/uniform_random.h"
#include "settings/settings.h"
#include "test_binding.h"

namespace halvick {
namespace {

constexpr Color kInk = RgbColor(200, 10, 0);
constexpr Color kBack = RgbColor(0, 0, 64);
// The top byte is neither the 0 that kDibRgb writes nor the 0xFF of kOpaqueRgb, so a pixel drawn
// in either layout cannot pass for untouched padding.
constexpr std::uint32_t kPadding = 0xDEADBEEF;

// A raster over pixels of its own, each row followed by padding that must stay untouched.
struct Image {
  std::int32_t Width, Height;
  // Counted in pixels, not bytes. It must stay declared before Pixels, whose initializer
  // multiplies it: members are initialized in declaration order, whatever order the constructor
  // lists.
  std::ptrdiff_t Stride;
  std::vector<std::uint32_t> Pixels;
  // Writes into the buffer of Pixels through the pointer given to Attach, so Pixels must not be
  // resized or reallocated afterwards.
  Raster R;

  Image(std::int32_t width, std::int32_t height, double scale = 1)
      : Width(width),
        Height(height),
        Stride(width + 3),
        Pixels(static_cast<std::size_t>(Stride * height), kPadding) {
    // An 8 x 6 image has a stride of 11 and 66 words in all; the raster is told of 8 columns, so
    // columns 8 to 10 of each row are out of bounds for it.
    R.Attach(Pixels.data(), Stride, width, height);
    R.SetLayout(kDibRgb);
    R.SetScale(scale);
    R.Fill(kBack);
    // The fill has just marked the image dirty. Dropping that here lets a test's first TakeDirty
    // report its own draws alone.
    R.TakeDirty();
  }
  std::uint32_t At(std::int32_t x, std::int32_t y) const {
    // In an 8 pixel wide image (2, 1) is word 1 * 11 + 2 = 13. An x from Width up to Stride - 1
    // would read padding.
    return Pixels[static_cast<std::size_t>(y * Stride + x)];
  }
  // The image as rows of '#' (ink), '.' (background) and '?' (anything else).
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < Height; ++y) {
      std::string row;
      for (std::int32_t x = 0; x < Width; ++x) {
        const std::uint32_t p = At(x, y);
        // Both colours go through PixelOf, so the comparison follows the layout the raster has
        // now. After a change of layout, pixels filled earlier may show as '?'.
        row += p == R.PixelOf(kInk) ? '#' : p == R.PixelOf(kBack) ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The smallest rectangle around the ink, empty when there is none.
  PixelRect InkBounds() const {
    // Starts inside out, so the first ink pixel sets all four edges. Right and Bottom are
    // exclusive: ink from (1, 2) to (3, 2) gives {1, 2, 4, 3}.
    PixelRect bounds{Width, Height, 0, 0};
    for (std::int32_t y = 0; y < Height; ++y) {
      for (std::int32_t x = 0; x < Width; ++x) {
        if (At(x, y) != R.PixelOf(kInk)) continue;
        bounds = {std::min(bounds.Left, x), std::min(bounds.Top, y), std::max(bounds.Right, x + 1),
                  std::max(bounds.Bottom, y + 1)};
      }
    }
    // Without ink the rectangle is still inside out. It is returned as PixelRect{} so that it
    // compares equal to the dirty rectangle of a draw that was clipped away entirely.
    return bounds.Empty() ? PixelRect{} : bounds;
  }
  bool PaddingKept() const {
    for (std::int32_t y = 0; y < Height; ++y) {
      // Walks only the columns past the image's right edge. A draw that ran over the right edge,
      // or began left of column 0 on a later row, would land here.
      for (std::ptrdiff_t x = Width; x < Stride; ++x) {
        if (Pixels[static_cast<std::size_t>(y * Stride + x)] != kPadding) return false;
      }
    }
    return true;
  }
};

std::string Art(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += "\n  " + row;
  return text;
}

enum class Kind { kLine, kBox };

struct Shape {
  const char* Name;
  Kind What;
  // For a line these are the end points (A, B) and (C, D); for a box (A, B) is the corner and C
  // and D are the signed width and height.
  float A, B, C, D;
  double Scale;
  std::vector<std::string> Expected;  // 8 x 6 pixels
};

// Far beyond the range of a 32-bit integer, while 2 * kHuge is still a finite float, so the
// far-off box runs from -1e30 to 1e30.
constexpr float kHuge = 1e30f;
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Raster, DrawsTheContractsLinesAndBoxes) {
  // Three rows worked out: at scale 1.5 the vertical line at x = 1 covers columns D(1) = 2 up to
  // D(2) = 3 and rows D(0) = 0 up to D(3) = 5, so it is one pixel wide and five high. The box at
  // (3, 3) with sides -2 and -1 covers columns 1 and 2 of row 2, leaving out its own corner. The
  // shallow line reaches y = 0.5 at x = 1 and 1.5 at x = 3, which become rows 1 and 2.
  const std::vector<Shape> shapes = {
      // Lines cover both end points, whichever way they are drawn.
      {"horizontal line",
       Kind::kLine,
       1,
       2,
       3,
       2,
       1,
       {"........", "........", ".###....", "........", "........", "........"}},
      {"vertical line drawn upward",
       Kind::kLine,
       3,
       1,
       3,
       0,
       1,
       {"...#....", "...#....", "........", "........", "........", "........"}},
      {"line of one point",
       Kind::kLine,
       4,
       4,
       4,
       4,
       1,
       {"........", "........", "........", "........", "....#...", "........"}},
      {"coordinates round halves upward",
       Kind::kLine,
       0.5f,
       1.4f,
       2.49f,
       1.4f,
       1,
       {"........", ".##.....", "........", "........", "........", "........"}},
      // Clipping at every edge.
      {"line clipped at the left",
       Kind::kLine,
       -3,
       5,
       1,
       5,
       1,
       {"........", "........", "........", "........", "........", "##......"}},
      {"line clipped at the right",
       Kind::kLine,
       5,
       1,
       12,
       1,
       1,
       {"........", ".....###", "........", "........", "........", "........"}},
      {"line clipped at the top",
       Kind::kLine,
       2,
       -4,
       2,
       1,
       1,
       {"..#.....", "..#.....", "........", "........", "........", "........"}},
      {"line clipped at the bottom",
       Kind::kLine,
       6,
       3,
       6,
       40,
       1,
       {"........", "........", "........", "......#.", "......#.", "......#."}},
      {"line wholly outside",
       Kind::kLine,
       -5,
       -1,
       -1,
       -1,
       1,
       {"........", "........", "........", "........", "........", "........"}},
      // Far-off values are held where they clip away, infinities and NaN included.
      {"line between far-off ends",
       Kind::kLine,
       -kHuge,
       2,
       kHuge,
       2,
       1,
       {"........", "........", "########", "........", "........", "........"}},
      {"line between infinities",
       Kind::kLine,
       1,
       -kInf,
       1,
       kInf,
       1,
       {".#......", ".#......", ".#......", ".#......", ".#......", ".#......"}},
      {"NaN is far to the left",
       Kind::kLine,
       kNaN,
       3,
       2,
       3,
       1,
       {"........", "........", "........", "###.....", "........", "........"}},
      {"box of far-off size",
       Kind::kBox,
       -kHuge,
       4,
       2 * kHuge,
       2,
       1,
       {"........", "........", "........", "........", "########", "########"}},
      {"box far off the image",
       Kind::kBox,
       1e10f,
       1e10f,
       3,
       3,
       1,
       {"........", "........", "........", "........", "........", "........"}},
      // Boxes stop before their far edges, on either side of their corner.
      {"box",
       Kind::kBox,
       1,
       1,
       2,
       2,
       1,
       {"........", ".##.....", ".##.....", "........", "........", "........"}},
      {"box with negative dx and dy",
       Kind::kBox,
       3,
       3,
       -2,
       -1,
       1,
       {"........", "........", ".##.....", "........", "........", "........"}},
      {"box of no width",
       Kind::kBox,
       2,
       2,
       0,
       3,
       1,
       {"........", "........", "........", "........", "........", "........"}},
      {"box of no height",
       Kind::kBox,
       2,
       2,
       3,
       0,
       1,
       {"........", "........", "........", "........", "........", "........"}},
      {"box past the bottom right corner",
       Kind::kBox,
       6,
       4,
       4,
       4,
       1,
       {"........", "........", "........", "........", "......##", "......##"}},
      {"box past the top left corner",
       Kind::kBox,
       -2,
       -2,
       3,
       3,
       1,
       {"#.......", "........", "........", "........", "........", "........"}},
      // Slanted lines: one pixel a step along the longer axis, halves upward on the other.
      {"shallow slanted line",
       Kind::kLine,
       0,
       0,
       4,
       2,
       1,
       {"#.......", ".##.....", "...##...", "........", "........", "........"}},
      {"steep slanted line",
       Kind::kLine,
       1,
       0,
       3,
       5,
       1,
       {".#......", ".#......", "..#.....", "..#.....", "...#....", "...#...."}},
      {"slanted line rising",
       Kind::kLine,
       0,
       5,
       7,
       2,
       1,
       {"........", "........", "......##", "....##..", "..##....", "##......"}},
      {"slanted line clipped",
       Kind::kLine,
       -2,
       -2,
       9,
       9,
       1,
       {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#.."}},
      // At other scales every logical pixel covers [D(x), D(x + 1)), D(v) = floor(v s + 1/2).
      {"line at scale 2",
       Kind::kLine,
       1,
       1,
       2,
       1,
       2,
       {"........", "........", "..####..", "..####..", "........", "........"}},
      {"box at scale 1.5",
       Kind::kBox,
       0,
       1,
       2,
       1,
       1.5,
       {"........", "........", "###.....", "........", "........", "........"}},
      {"vertical line at scale 1.5",
       Kind::kLine,
       1,
       0,
       1,
       2,
       1.5,
       {"..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "........"}},
      {"line at scale 1.25",
       Kind::kLine,
       1,
       2,
       4,
       2,
       1.25,
       {"........", "........", "........", ".#####..", "........", "........"}},
      {"slanted line at scale 3",
       Kind::kLine,
       0,
       0,
       1,
       1,
       3,
       {"###.....", "###.....", "###.....", "...###..", "...###..", "...###.."}},
      {"box with negative sides at scale 2",
       Kind::kBox,
       3,
       2,
       -2,
       -1,
       2,
       {"........", "........", "..####..", "..####..", "........", "........"}},
      {"far-off line at scale 3",
       Kind::kLine,
       -kHuge,
       1,
       kHuge,
       1,
       3,
       {"........", "........", "........", "########", "########", "########"}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    // A new image for each shape, so neither ink nor a dirty rectangle carries over from the one
    // before.
    Image image(8, 6, shape.Scale);
    if (shape.What == Kind::kLine) {
      image.R.DrawLine(shape.A, shape.B, shape.C, shape.D, kInk);
    } else {
      image.R.DrawBox(shape.A, shape.B, shape.C, shape.D, kInk);
    }
    EXPECT_EQ(image.Rows(), shape.Expected)
        << "got:" << Art(image.Rows()) << "\nexpected:" << Art(shape.Expected);
    // What changed is exactly what was drawn, and is forgotten once taken.
    const PixelRect bounds = image.InkBounds();
    // This has to come before the HasDirty check, since taking the rectangle is what empties it.
    // The match is exact: a rectangle larger than the clipped ink fails too.
    EXPECT_EQ(image.R.TakeDirty(), bounds) << "ink " << bounds.Left << "," << bounds.Top << " to "
                                           << bounds.Right << "," << bounds.Bottom;
    EXPECT_FALSE(image.R.HasDirty());
    EXPECT_TRUE(image.PaddingKept());
    // Whole numbers given as integers draw the same pixels.
    const auto whole = [](float v) {
      // Infinities and 1e30 equal their own floor, so the range test is what keeps them from a
      // cast that would be undefined; NaN fails every comparison. The upper bound is strict
      // because 2147483648 is one more than the largest 32-bit integer.
      return std::floor(v) == v && v >= -2147483648.f && v < 2147483648.f;
    };
    if (whole(shape.A) && whole(shape.B) && whole(shape.C) && whole(shape.D)) {
      Image integral(8, 6, shape.Scale);
      const auto a = static_cast<std::int32_t>(shape.A), b = static_cast<std::int32_t>(shape.B);
      const auto c = static_cast<std::int32_t>(shape.C), d = static_cast<std::int32_t>(shape.D);
      if (shape.What == Kind::kLine) {
        integral.R.DrawLine(a, b, c, d, kInk);
      } else {
        integral.R.DrawBox(a, b, c, d, kInk);
      }
      EXPECT_EQ(integral.Rows(), shape.Expected) << "integers:" << Art(integral.Rows());
    }
    // Boxes are left out: swapping their corner with their size would describe a different box.
    if (shape.What == Kind::kLine) {
      // The same line drawn the other way covers the same pixels.
      Image reversed(8, 6, shape.Scale);
      // Ties are the hard part. The shallow line drawn from (4, 2) back to (0, 0) must still put y
      // = 1.5 in row 2 and y = 0.5 in row 1, so rounding may not depend on the direction of
      // travel.
      reversed.R.DrawLine(shape.C, shape.D, shape.A, shape.B, kInk);
      EXPECT_EQ(reversed.Rows(), shape.Expected) << "reversed:" << Art(reversed.Rows());
    }
  }
}

TEST(Raster, LogicalPixelsTileTheDeviceWithoutSeamsAtEveryScale) {
  for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    Image image(40, 30, scale);
    // The number of whole logical pixels that fit: 40 device pixels at scale 1.5 give 26, as D(26)
    // = 39 fits and D(27) = 41 does not.
    const std::int32_t columns = image.R.LogicalLength(image.Width);
    const std::int32_t rows = image.R.LogicalLength(image.Height);
    // Cells of 3 x 3 logical pixels in two colours, as a checkerboard, and one wall line.
    for (std::int32_t c = 0; c * 3 < columns; ++c) {
      // The last cell in a row or column may reach past the logical size and is then clipped. At
      // scale 1.5 the ninth column of cells ends at D(27) = 41, one pixel beyond the image.
      for (std::int32_t r = 0; r * 3 < rows; ++r) {
        // Neighbouring cells meet because edges, not sizes, are rounded. At scale 1.25 the edges
        // 0, 3, 6 and 9 land on 0, 4, 8 and 11, so the third cell is only 3 pixels wide.
        image.R.DrawBox(static_cast<float>(3 * c), static_cast<float>(3 * r), 3.f, 3.f,
                        (c + r) % 2 ? kInk : RgbColor(0, 99, 0));
      }
    }
    // Every device pixel up to D(columns) x D(rows) is covered by exactly the cells: no
    // background shows between them, and each cell is D(3c + 3) - D(3c) wide.
    const std::int32_t right = image.R.ToDevice(static_cast<float>(columns));
    const std::int32_t bottom = image.R.ToDevice(static_cast<float>(rows));
    EXPECT_LE(right, image.Width);
    // With the check before it, this pins LogicalLength from both sides: one more logical column
    // would no longer fit.
    EXPECT_GT(image.R.ToDevice(static_cast<float>(columns + 1)), image.Width);
    for (std::int32_t y = 0; y < bottom; ++y) {
      for (std::int32_t x = 0; x < right; ++x) {
        // Neither cell colour is the background, so a background pixel here is a seam. The
        // assertion ends the test at the first one instead of reporting every pixel along it.
        ASSERT_NE(image.At(x, y), image.R.PixelOf(kBack)) << x << "," << y;
      }
    }
    // A wall at logical x = 5 is as wide as logical pixel 5 is: D(6) - D(5) device pixels.
    Image wall(40, 30, scale);
    wall.R.DrawLine(5, 0, 5, 4, kInk);
    // The width depends on the position as well as the scale: at 1.25 logical pixel 5 runs from 6
    // to 8 and is two pixels wide, at 1.5 it runs from 8 to 9 and is one.
    const std::int32_t left = wall.R.ToDevice(5), width = wall.R.ToDevice(6) - left;
    EXPECT_EQ(wall.InkBounds(), (PixelRect{left, 0, left + width, wall.R.ToDevice(5)}));
    // Works the width out from the formula itself, because the bounds checked before it rely on
    // the raster's own ToDevice.
    EXPECT_EQ(width, static_cast<std::int32_t>(std::floor(6 * scale + 0.5)) -
                         static_cast<std::int32_t>(std::floor(5 * scale + 0.5)));
  }
}

TEST(Raster, MapsLogicalLengthsToTheDevice) {
  struct Case {
    double Scale;
    float Logical;
    std::int32_t Device;
    std::int32_t Screen, LogicalScreen;
  };
  // Halves go upward for negative values too: -3 at scale 1.5 is -4.5 and becomes -4, not -5. The
  // way back rounds down, so 1081 device pixels at 1.5 hold 720 logical ones.
  const Case cases[] = {
      {1, 7, 7, 1920, 1920}, {1.25, 7, 9, 1920, 1536}, {1.5, 7, 11, 1920, 1280},
      {2, 7, 14, 1080, 540}, {3, 7, 21, 1080, 360},    {1.5, -3, -4, 1081, 720},
      {0, 7, 7, 10, 10},  // a scale out of range is taken as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.Scale));
    // No pixels are attached: these conversions need only the scale.
    Raster raster;
    raster.SetScale(c.Scale);
    EXPECT_EQ(raster.ToDevice(c.Logical), c.Device);
    EXPECT_EQ(raster.LogicalLength(c.Screen), c.LogicalScreen);
  }
}

TEST(Raster, FillsCarryTheLayoutsPixelValue) {
  // A Color keeps red in its lowest byte, while these pixels keep it in bits 16 to 23, so the
  // channels swap ends: colour 0x563412 becomes pixel 0x123456.
  EXPECT_EQ(kOpaqueRgb.PixelOf(RgbColor(0x12, 0x34, 0x56)), 0xFF123456u);
  EXPECT_EQ(kDibRgb.PixelOf(RgbColor(0x12, 0x34, 0x56)), 0x00123456u);
  // The top byte of a colour is not a channel.
  EXPECT_EQ(kDibRgb.PixelOf(static_cast<Color>(0x7F563412)), 0x00123456u);

  Image image(5, 4);
  image.R.SetLayout(kOpaqueRgb);
  image.R.Fill(RgbColor(1, 2, 3));
  EXPECT_EQ(image.At(4, 3), 0xFF010203u);
  // Takes the full rectangle away, so that the next check sees the second fill alone.
  EXPECT_EQ(image.R.TakeDirty(), (PixelRect{0, 0, 5, 4}));
  // Clipped to {0, 1, 2, 4}. Unclipped, column -2 would fall in the padding of the row above and
  // rows 4 to 8 past the end of the buffer.
  image.R.Fill({-2, 1, 2, 9}, RgbColor(4, 5, 6));
  EXPECT_EQ(image.At(1, 3), 0xFF040506u);
  // The first pixel right of the filled part: Right is exclusive.
  EXPECT_EQ(image.At(2, 3), 0xFF010203u);
  EXPECT_EQ(image.R.TakeDirty(), (PixelRect{0, 1, 2, 4}));
  EXPECT_TRUE(image.PaddingKept());
}

TEST(Raster, DirtyRectangleGrowsOverDrawsAndMarks) {
  Image image(8, 6);
  image.R.DrawLine(1, 1, 2, 1, kInk);
  image.R.DrawBox(5, 4, 1, 1, kInk);
  image.R.MarkDirty({-3, 2, 4, 3});  // a picture partly off the image
  // The union of {1, 1, 3, 2} from the line, {5, 4, 6, 5} from the box and {0, 2, 4, 3} from the
  // clipped mark. Dirty only looks, so TakeDirty still returns the same rectangle afterwards.
  EXPECT_EQ(image.R.Dirty(), (PixelRect{0, 1, 6, 5}));
  EXPECT_EQ(image.R.TakeDirty(), (PixelRect{0, 1, 6, 5}));
  image.R.MarkDirty({3, 3, 3, 9});  // empty: nothing
  EXPECT_FALSE(image.R.HasDirty());
  image.R.MarkAllDirty();
  EXPECT_EQ(image.R.TakeDirty(), (PixelRect{0, 0, 8, 6}));
}

TEST(Raster, APaintPollsAndDrawsNothingOnceThePollSaysStop) {
  Image image(512, 512);
  int polls = 0;
  image.R.SetPoll([&] { return ++polls < 2; });
  // Three poll intervals leave a full interval of draws after the stop, in which another poll or a
  // stray pixel would show.
  constexpr int kDraws = 3 * Raster::kDrawsPerPoll;
  image.R.Paint([&] {
    for (int i = 0; i < kDraws; ++i) {
      // Each draw gets a pixel of its own, so counting ink counts draws. This holds while kDraws
      // is at most 512 * 512.
      image.R.DrawBox(static_cast<float>(i % 512), static_cast<float>(i / 512), 1.f, 1.f, kInk);
    }
  });
  // The first poll lets the paint go on, the second stops it: its draw and every later one
  // are left out, and the poll is not asked again.
  EXPECT_EQ(polls, 2);
  const auto rows = image.Rows();
  std::size_t drawn = 0;
  for (const std::string& row : rows)
    drawn += static_cast<std::size_t>(std::count(row.begin(), row.end(), '#'));
  // With n draws to a poll, draw n polls and is still drawn, while draw 2n polls and is refused,
  // which leaves 2n - 1.
  EXPECT_EQ(drawn, static_cast<std::size_t>(2 * Raster::kDrawsPerPoll - 1));
  // Outside a paint nothing is left out and nothing polls.
  image.R.DrawBox(511, 511, 1, 1, kInk);
  // The stop ends with its paint: a later draw works again without a new poll.
  EXPECT_EQ(image.At(511, 511), image.R.PixelOf(kInk));
  EXPECT_EQ(polls, 2);
}

// A surface over a raster of its own, which DrawMaze reaches straight or only through the
// surface's calls.
class RasterSurface : public test::NullSurface {
 public:
  RasterSurface(std::int32_t width, std::int32_t height, double scale, bool straight)
      : Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
        straight_(straight) {
    R.Attach(Pixels.data(), width, width, height);
    R.SetScale(scale);
    R.Fill(kBack);
  }
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override {
    R.DrawLine(x1, y1, x2, y2, color);
  }
  void DrawBox(float x, float y, float dx, float dy, Color color) override {
    R.DrawBox(x, y, dx, dy, color);
  }
  // Returning null leaves a caller only the virtual DrawLine and DrawBox, which end in the same
  // raster. The two ways can therefore differ only in how the caller draws.
  Raster* PixelRaster() override { return straight_ ? &R : nullptr; }

  std::vector<std::uint32_t> Pixels;
  Raster R;

 private:
  bool straight_;
};

TEST(Raster, TheRepaintDrawsTheSamePixelsStraightIntoTheRasterAsThroughTheSurface) {
  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    Settings settings;
    // The colours counted at the end are read from these settings, so the walls and trail have to
    // be drawn in them.
    settings.RandomColors = false;
    settings.MinHallWidth = 6;
    settings.MaxHallWidth = 11;
    settings.SolutionDelay = 0;
    UniformRandom random(9);
    test::CountingYielder yielder;
    test::NullSurface window;
    Maze maze(settings, random, yielder);
    maze.ResetRunState();
    random.Randomize();
    maze.SetScreenPixels(160, 120);
    maze.LayoutMaze(window);
    maze.AllocateGrids();
    maze.PrepareGrid(window);
    maze.CarveMaze();
    // The solver draws on window, not on the rasters compared below. The markers found there come
    // from the trail the maze has kept, which DrawMaze repaints.
    maze.SolveMaze(window);  // a trail of both kinds of marker

    const auto device = [&](std::int32_t logical) {
      // The same rounding as the raster's D, so the buffer just holds the logical screen: 160 x
      // 120 at scale 1.5 becomes 240 x 180.
      return static_cast<std::int32_t>(std::floor(logical * scale + 0.5));
    };
    RasterSurface straight(device(160), device(120), scale, true);
    RasterSurface called(device(160), device(120), scale, false);
    maze.DrawMaze(straight);
    maze.DrawMaze(called);
    // Compared as one truth value, so a failure does not print the contents of buffers of 19200
    // pixels or more.
    EXPECT_TRUE(straight.Pixels == called.Pixels);
    EXPECT_EQ(straight.R.TakeDirty(), called.R.TakeDirty());
    // Walls and both markers are there.
    for (const Color color : {settings.WallColor, settings.AheadColor, settings.BacktrackColor}) {
      // Two blank images would also be equal. Asking for more than 100 pixels of each colour makes
      // sure that the comparison covered walls and both kinds of marker.
      EXPECT_GT(
          std::count(straight.Pixels.begin(), straight.Pixels.end(), straight.R.PixelOf(color)),
          100);
    }
  }
}

}  // namespace
}  // namespace halvick
