#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <string>

#include "bindings/qt/event_loop.h"
#include "bindings/qt/image_surface.h"
#include "pacing/paced_yielder.h"
#include "temp_folder.h"

namespace halvick::qt {
namespace {

constexpr Color kRed = RgbColor(200, 0, 0);
constexpr Color kBlue = RgbColor(0, 0, 64);

// The pixels of the image in one colour, as "x,y" strings in row order.
std::vector<std::string> PixelsOf(const QImage& image, Color color) {
  std::vector<std::string> pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == ImageSurface::ToRgb(color)) {
        pixels.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
  return pixels;
}

struct Shape {
  const char* Name;
  bool Line;
  float A, B, C, D;
  std::vector<std::string> Pixels;
};

TEST(ImageSurface, LinesCoverBothEndsAndBoxesStopBeforeTheirFarEdges) {
  const Shape shapes[] = {
      {"horizontal line", true, 1, 2, 3, 2, {"1,2", "2,2", "3,2"}},
      {"line drawn backwards", true, 3, 1, 3, 0, {"3,0", "3,1"}},
      {"line of one point", true, 4, 4, 4, 4, {"4,4"}},
      {"line clipped at the edges", true, -3, 5, 1, 5, {"0,5", "1,5"}},
      {"box", false, 1, 1, 2, 2, {"1,1", "2,1", "1,2", "2,2"}},
      {"box with negative sides", false, 3, 3, -2, -1, {"1,2", "2,2"}},
      {"box of no width", false, 2, 2, 0, 3, {}},
      {"box past the corner", false, 5, 5, 4, 4, {"5,5"}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    ImageSurface surface;
    surface.SetBackColor(kBlue);
    surface.Resize(6, 6);
    surface.TakeDirty();
    if (shape.Line) {
      surface.DrawLine(shape.A, shape.B, shape.C, shape.D, kRed);
    } else {
      surface.DrawBox(shape.A, shape.B, shape.C, shape.D, kRed);
    }
    EXPECT_EQ(PixelsOf(surface.Image(), kRed), shape.Pixels);
    // What changed is what is presented next.
    const QRect dirty = surface.TakeDirty();
    for (const std::string& pixel : shape.Pixels) {
      const auto comma = pixel.find(',');
      EXPECT_TRUE(
          dirty.contains(std::stoi(pixel.substr(0, comma)), std::stoi(pixel.substr(comma + 1))))
          << pixel;
    }
    EXPECT_FALSE(surface.HasDirty());
  }
}

TEST(ImageSurface, RefreshClearsShowsThePictureAndRunsThePaintHandler) {
  test::TempFolder folder;
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(qRgb(0, 255, 0));
  const std::string bmp = (folder.Path() / "p.bmp").string();
  const std::string jpeg = (folder.Path() / "p.jpg").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(bmp), "BMP"));
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg), "JPEG"));

  ImageSurface surface;
  surface.Resize(8, 4);
  surface.DrawBox(0, 0, 8, 4, kRed);
  EXPECT_FALSE(surface.LoadPicture((folder.Path() / "missing.bmp").string()));
  const auto size = surface.LoadPicture(jpeg);
  ASSERT_TRUE(size);
  ASSERT_TRUE(surface.LoadPicture(bmp));
  EXPECT_EQ(size->Width, 2);
  EXPECT_EQ(size->Height, 2);
  EXPECT_FALSE(surface.LoadPicture((folder.Path() / "p.bmp.missing").string()));
  surface.SetPictureLeft(4.5f);  // half pixels round down
  surface.SetPictureTop(1);
  surface.SetPictureVisible(true);
  surface.SetBackColor(kBlue);
  int paints = 0;
  surface.SetPaintHandler([&] {
    ++paints;
    // The paint handler runs on the cleared image, the picture already in place.
    EXPECT_EQ(PixelsOf(surface.Image(), kRed).size(), 0u);
    EXPECT_EQ(surface.Image().pixel(4, 1), qRgb(0, 255, 0));
    surface.DrawLine(0, 3, 0, 3, kRed);
  });
  surface.Refresh();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(PixelsOf(surface.Image(), kRed), std::vector<std::string>{"0,3"});
  EXPECT_EQ(PixelsOf(surface.Image(), kBlue).size(), 8u * 4 - 4 - 1);
  // Hiding the picture shows the background in its place.
  surface.SetPictureVisible(false);
  EXPECT_EQ(surface.Image().pixel(5, 2), ImageSurface::ToRgb(kBlue));

  const WindowMetrics metrics = surface.Metrics();
  EXPECT_EQ(metrics.WidthTwips, 8 * 15);
  EXPECT_EQ(metrics.HeightTwips, 4 * 15);
}

// At a scale the image has the device's pixels, the metrics the logical size, and the
// picture lies at its logical place at its logical size in device pixels, however the window
// was given: by its logical size, or by its device pixels (a foreign window).
TEST(ImageSurface, AtAScaleTheImageIsTheDevicesThePictureItsLogicalSize) {
  test::TempFolder folder;
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(qRgb(0, 255, 0));
  const std::string bmp = (folder.Path() / "p.bmp").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(bmp), "BMP"));
  struct Case {
    const char* what;
    bool device;  // the size below is in device pixels
    int width, height;
    double scale;
    QSize image, logical;
    QRect shown;  // the picture's device pixels at logical (3, 1)
  };
  const Case cases[] = {
      {"logical 10 x 6 at 2", false, 10, 6, 2, {20, 12}, {10, 6}, {6, 2, 8, 4}},
      {"logical 10 x 6 at 1.5", false, 10, 6, 1.5, {15, 9}, {10, 6}, {5, 2, 6, 3}},
      {"device 21 x 13 at 2", true, 21, 13, 2, {21, 13}, {10, 6}, {6, 2, 8, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageSurface surface;
    surface.SetBackColor(kBlue);
    if (c.device) {
      surface.ResizeDevice(c.width, c.height, c.scale);
    } else {
      surface.Resize(c.width, c.height, c.scale);
    }
    EXPECT_EQ(surface.Image().size(), c.image);
    EXPECT_EQ(surface.LogicalSize(), c.logical);
    EXPECT_EQ(surface.Metrics().WidthTwips, c.logical.width() * 15);
    EXPECT_EQ(surface.Metrics().HeightTwips, c.logical.height() * 15);
    ASSERT_TRUE(surface.LoadPicture(bmp));
    surface.SetPictureLeft(3);
    surface.SetPictureTop(1);
    surface.SetPictureVisible(true);
    surface.Refresh();
    QRect green;
    for (int y = 0; y < surface.Image().height(); ++y) {
      for (int x = 0; x < surface.Image().width(); ++x) {
        if (surface.Image().pixel(x, y) == qRgb(0, 255, 0)) green |= QRect(x, y, 1, 1);
      }
    }
    EXPECT_EQ(green, c.shown);
    EXPECT_EQ(PixelsOf(surface.Image(), kBlue).size(),
              static_cast<std::size_t>(c.image.width() * c.image.height() -
                                       c.shown.width() * c.shown.height()));
  }
}

TEST(ImageSurface, ALongRefreshHandlesEventsAndDrawsNothingOnceTheProgramEnds) {
  QtFrameHost frames;
  PacedYielder yielder(frames);
  ImageSurface surface;
  surface.Resize(512, 512);
  surface.SetRefreshPoll([&] { return yielder.PumpInput(); });
  // The end comes with the first event the refresh lets in.
  QTimer::singleShot(0, [&] { yielder.End(); });
  constexpr int kDraws = 4 * ImageSurface::kDrawsPerPoll;
  int calls = 0;
  surface.SetPaintHandler([&] {
    for (int i = 0; i < kDraws; ++i, ++calls) {
      surface.DrawBox(static_cast<float>(i % 512), static_cast<float>(i / 512), 1, 1, kRed);
    }
  });
  surface.Refresh();
  EXPECT_EQ(calls, kDraws);
  EXPECT_EQ(PixelsOf(surface.Image(), kRed).size(),
            static_cast<std::size_t>(ImageSurface::kDrawsPerPoll - 1));
  // Outside a refresh everything is drawn.
  surface.DrawBox(511, 511, 1, 1, kRed);
  EXPECT_EQ(surface.Image().pixel(511, 511), ImageSurface::ToRgb(kRed));
}

// The core's paced yielder over Qt's clock, timer wait, pump and present.
TEST(QtFrameHost, PausesDeliverEventsAndTheEndEndsThemAtOnce) {
  QtFrameHost frames;
  PacedYielder yielder(frames);
  int presented = 0;
  bool pending = true;
  frames.SetPresenter([&] { ++presented, pending = false; }, [&] { return pending; });
  bool delivered = false;
  QTimer::singleShot(0, [&] {
    delivered = true;
    yielder.End();
  });
  // A pause of some minutes: the timer's event arrives while it waits and stops it.
  long yields = 0;
  for (; yields < 40L * 1000 * 600 && !delivered; ++yields) yielder.PauseYield();
  EXPECT_TRUE(delivered);
  EXPECT_EQ(presented, 1);
  // Once stopped, yields neither wait nor deliver.
  bool later = false;
  QTimer::singleShot(0, [&] { later = true; });
  for (int i = 0; i < 40 * 1000; ++i) yielder.PauseYield();
  for (int i = 0; i < 1000; ++i) yielder.StepYield();
  EXPECT_FALSE(later);
  QCoreApplication::processEvents();
  EXPECT_TRUE(later);
}

// With nothing to deliver, a pause's waits end by their own timer (else this would hang);
// with events coming, they are delivered and the pause still ends.
TEST(QtFrameHost, PausesEndByTheirTimerWithOrWithoutEvents) {
  QtFrameHost frames;
  PacedYielder yielder(frames);
  for (int i = 0; i < 4 * 40 * 100; ++i) yielder.PauseYield();  // 100 ms, no events
  int ticks = 0;
  QTimer repeating;
  QObject::connect(&repeating, &QTimer::timeout, [&] { ++ticks; });
  repeating.start(7);
  for (int i = 0; i < 4 * 40 * 200; ++i) yielder.PauseYield();  // 200 ms
  repeating.stop();
  EXPECT_GT(ticks, 0);
}

TEST(QtFrameHost, CarvingStepsDeliverEvents) {
  QtFrameHost frames;
  PacedYielder yielder(frames);
  EXPECT_GT(yielder.StepInterval(), 1u);
  bool delivered = false;
  QTimer::singleShot(0, [&] { delivered = true; });
  for (long steps = 0; steps < 100L * 1000 * 1000 && !delivered; ++steps) yielder.StepYield();
  EXPECT_TRUE(delivered);
}

}  // namespace
}  // namespace halvick::qt
