// What the Qt binding costs, each figure beside a reference measured in the same run:
//   a full refresh into the backing image at 3840 x 2160, hall width 6;
//   a pause of 50000 and a solver try's pause at delay 150 through the paced yield;
//   the saver ("/S") at 1920 x 1080 under Xvfb: start to the first complete maze, its CPU
//   time over 30 s of the solver's walk, and a key to the end of the process;
//   a key to the end of the process at moments while the saver builds a maze of 3840 x 2160
//   pixels at hall width 1.
// A benchmark, not a test: it prints figures and asserts nothing.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bindings/qt/event_loop.h"
#include "bindings/qt/image_surface.h"
#include "bindings/qt/linux_host.h"
#include "host/program.h"
#include "maze/uniform_random.h"
#include "pacing/paced_yielder.h"
#include "services/posix/posix_system.h"
#include "services/regfile/registry_file.h"
#include "settings/persistence.h"
#include "temp_folder.h"
#include "xvfb_support.h"

namespace halvick::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test::Process;
using test::WaitFor;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The median of runs of a piece of work, in milliseconds.
double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(Milliseconds(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

class NoYield : public Yielder {
 public:
  void PauseYield() override {}
  void StepYield() override {}
};

// The reference that the direct pixel writes replace: one QPainter call per line and box.
class PainterSurface : public qt::ImageSurface {
 public:
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override {
    painter_->setPen(QColor(ToRgb(color)));
    painter_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
  }
  void DrawBox(float x, float y, float dx, float dy, Color color) override {
    painter_->fillRect(QRectF(x, y, dx, dy), QColor(ToRgb(color)));
  }
  Raster* PixelRaster() override { return nullptr; }
  void Begin(QImage& image) { painter_ = std::make_unique<QPainter>(&image); }
  void End() { painter_.reset(); }

 private:
  std::unique_ptr<QPainter> painter_;
};

// A surface that only counts, for the core's own cost of a refresh.
class CountingSurface : public qt::ImageSurface {
 public:
  void Refresh() override {
    if (paint) paint();
  }
  void DrawLine(float, float, float, float, Color) override { ++calls; }
  void DrawBox(float, float, float, float, Color) override { ++calls; }
  Raster* PixelRaster() override { return nullptr; }
  std::function<void()> paint;
  long calls = 0;
};

struct Engine {
  posix::PosixSystem system;
  regfile::RegistryFile registry{std::filesystem::path()};
  UniformRandom random{1};
  NoYield yields;
  qt::LinuxHost host;
  Program program{Services{.Registry = registry,
                           .Random = random,
                           .Yields = yields,
                           .Version = system,
                           .MessageBoxes = system,
                           .Instances = host,
                           .Cursor = host,
                           .Saver = host,
                           .Passwords = host,
                           .Time = system,
                           .Control = host}};

  explicit Engine(Surface& surface, int width, int height) {
    Settings& settings = program.SettingsRecord();
    settings.RandomColors = false;
    settings.MinHallWidth = 6;
    settings.MaxHallWidth = 7;
    Maze& maze = program.Engine();
    maze.SetScreenPixels(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
    maze.LayoutMaze(surface);
    maze.AllocateGrids();
    maze.PrepareGrid(surface);
    maze.CarveMaze();
  }
};

void Refresh4K() {
  constexpr int kWidth = 3840, kHeight = 2160;
  qt::ImageSurface surface;
  surface.Resize(kWidth, kHeight);
  Engine engine(surface, kWidth, kHeight);
  Maze& maze = engine.program.Engine();
  surface.SetPaintHandler([&] { maze.DrawMaze(surface); });
  const double direct = MedianMs(11, [&] { surface.Refresh(); });

  QImage blank(kWidth, kHeight, QImage::Format_RGB32);
  const double clear = MedianMs(11, [&] { blank.fill(0xFF000040u); });

  CountingSurface counting;
  counting.paint = [&] { maze.DrawMaze(counting); };
  const double core = MedianMs(11, [&] { counting.Refresh(); });
  const long calls = counting.calls / 11;

  PainterSurface painter;
  painter.Resize(kWidth, kHeight);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const double painted = MedianMs(5, [&] {
    image.fill(0);
    painter.Begin(image);
    maze.DrawMaze(painter);
    painter.End();
  });
  std::printf("== Full refresh at 3840 x 2160, hall width 6 (%ld lines and boxes)\n", calls);
  std::printf("ImageSurface (the core's raster):     %8.2f ms (target under 20 ms)\n", direct);
  std::printf("reference, the core's calls alone:    %8.2f ms\n", core);
  std::printf("reference, clearing the image alone:  %8.2f ms\n", clear);
  std::printf("reference, one QPainter call each:    %8.2f ms\n\n", painted);
}

// A pause of 50000 (the show pause: 5 s by design) and a solver try's pause at the default
// delay of 150 (601 yields: 15 ms), through the saver's yield, with the process's CPU time.
void Pauses() {
  qt::QtFrameHost frames;
  PacedYielder yielder(frames);
  Settings settings;
  UniformRandom random{1};
  Maze maze(settings, random, yielder);
  const auto timed = [&](float count, int repeats) {
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) maze.Pause(count);
    const double wall = Milliseconds(Clock::now() - start) / 1000 / repeats;
    return std::pair(wall, (ProcessCpuSeconds() - cpuBefore) / repeats);
  };
  const auto [wall, cpu] = timed(50000, 1);
  const auto [tryWall, tryCpu] = timed(150, 200);

  const auto sleepStart = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const double slept = Milliseconds(Clock::now() - sleepStart) / 1000;
  std::printf("== A pause of 50000 (200001 yields of 25 us), and of 150 (601 yields)\n");
  std::printf("PacedYielder, Pause(50000):      %.3f s, CPU %.3f s (target 5 s +- 5 %%)\n", wall,
              cpu);
  std::printf("PacedYielder, Pause(150):        %.2f ms, CPU %.1f %% (mean of 200; 15 ms)\n",
              tryWall * 1000, 100 * tryCpu / (tryWall > 0 ? tryWall : 1));
  std::printf("reference, sleep_for(5 s):       %.3f s\n\n", slept);
}

constexpr const char* kSaverTitle = "Halvick Maze Screen Saver n";

// A home of its own with static colours, white walls and the hall widths given, and the
// environment that runs the saver there on the server.
std::vector<std::string> SaverHome(const test::TempFolder& folder, const test::Xvfb& server,
                                   std::int16_t minHall, std::int16_t maxHall) {
  regfile::RegistryFile file(folder.Path() / "halvick-maze" / "user.reg");
  Settings settings;
  settings.RandomColors = false;
  settings.WallColor = 0xFFFFFF;
  settings.MinHallWidth = minHall;
  settings.MaxHallWidth = maxHall;
  posix::PosixSystem system;
  SaveSettings(settings, file, system);
  return {"HOME=" + folder.Path().string(),
          "XDG_CONFIG_HOME=" + folder.Path().string(),
          "XDG_RUNTIME_DIR=" + folder.Path().string(),
          "DISPLAY=" + server.Name(),
          "QT_QPA_PLATFORM=xcb",
          "PATH=/usr/bin:/bin"};
}

// From a key to the saver's end, in milliseconds: until its windows are no longer shown
// and until its process has ended. With no delay between the press and the release, both
// go out at the end of xdotool's run, which is taken out of the figures; xdotool's own run
// is kept beside them.
struct KeyFigures {
  double Hidden = 0;
  double Ended = 0;
  double Tool = 0;
};

KeyFigures KeyToExit(const test::Xvfb& server, Process& saver,
                     const std::vector<std::string>& environment) {
  const auto keyStart = Clock::now();
  Process key({"/usr/bin/xdotool", "key", "--delay", "0", "space"}, environment);
  key.Wait(std::chrono::seconds(10), std::chrono::microseconds(50));
  KeyFigures figures;
  figures.Tool = Milliseconds(Clock::now() - keyStart);
  WaitFor([&] { return server.WindowsTitled(kSaverTitle, true) == 0; }, std::chrono::seconds(10),
          std::chrono::microseconds(50));
  figures.Hidden = Milliseconds(Clock::now() - keyStart) - figures.Tool;
  saver.Wait(std::chrono::seconds(10), std::chrono::microseconds(50));
  figures.Ended = Milliseconds(Clock::now() - keyStart) - figures.Tool;
  return figures;
}

void SaverUnderXvfb(const char* program) {
  constexpr int kWidth = 1920, kHeight = 1080;
  test::Xvfb server(kWidth, kHeight);
  if (!server.Up()) {
    std::printf("== The saver under Xvfb: no Xvfb server could be started\n");
    return;
  }
  test::TempFolder folder;
  const std::vector<std::string> environment = SaverHome(folder, server, 6, 7);
  const auto snapshotPath = folder.Path() / "expected.png";
  Process(std::vector<std::string>{program, "--snapshot", snapshotPath.string(), "--size",
                                   "1920x1080", "--seed", "5"},
          environment)
      .Wait();
  const QImage expected(QString::fromStdString(snapshotPath.string()));

  const auto start = Clock::now();
  Process saver({program, "/S", "--seed", "5"}, environment);
  WaitFor([&] { return server.WindowsTitled(kSaverTitle) > 0; }, std::chrono::seconds(10),
          std::chrono::microseconds(500));
  const double toWindow = Milliseconds(Clock::now() - start);
  WaitFor([&] { return test::MissingPixels(expected, server.Grab(), 0xFFFFFFFF) == 0; },
          std::chrono::seconds(10), std::chrono::microseconds(100));
  const double toMaze = Milliseconds(Clock::now() - start);
  std::printf("== The saver (\"/S\") at 1920 x 1080 under Xvfb, hall width 6, delay 150\n");
  std::printf(
      "start to the first complete maze on screen: %7.1f ms (target under 300 ms;"
      " polled by screenshots of about 30 ms)\n",
      toMaze);
  std::printf("reference, start to its window:             %7.1f ms\n", toWindow);

  // The show pause of 5 s, then 30 s of the walk beside a spinning loop.
  std::this_thread::sleep_for(std::chrono::milliseconds(5500) -
                              std::chrono::milliseconds(static_cast<long>(toMaze)));
  Process spinner({"/bin/sh", "-c", "while :; do :; done"}, environment);
  const double saverBefore = saver.CpuSeconds();
  const double spinnerBefore = spinner.CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(30));
  const double saverCpu = saver.CpuSeconds() - saverBefore;
  const double spinnerCpu = spinner.CpuSeconds() - spinnerBefore;
  spinner.Signal(SIGKILL);
  std::printf(
      "CPU over 30 s of the walk:                  %7.3f %% of one core (target at most"
      " 0.5 %%)\n",
      saverCpu / 30 * 100);
  std::printf("reference, a spinning loop:                 %7.3f %%\n", spinnerCpu / 30 * 100);

  const KeyFigures key = KeyToExit(server, saver, environment);
  std::printf("key to the saver's window gone:             %7.1f ms (target under 17 ms)\n",
              key.Hidden);
  std::printf("key to the end of the process:              %7.1f ms\n", key.Ended);
  std::printf("reference, xdotool's own run:               %7.1f ms (already taken out above)\n",
              key.Tool);
}

// A key at moments from the saver's window onwards while it builds its first maze at
// 3840 x 2160, hall width 1 (3839 x 2159 cells): allocation, preparation, carving and the
// first refresh all fall within the first second. One saver per moment.
void KeyWhileBuilding4K(const char* program) {
  constexpr int kWidth = 3840, kHeight = 2160;
  test::Xvfb server(kWidth, kHeight);
  if (!server.Up()) return;
  test::TempFolder folder;
  const std::vector<std::string> environment = SaverHome(folder, server, 1, 1);
  std::printf("\n== A key while the first maze is built at 3840 x 2160, hall width 1\n");
  std::printf(
      "after the window   key to window gone (target under 17 ms)   to process ended   xdotool\n");
  double worst = 0;
  for (int moment : {0,   50,  100, 150, 200, 250, 300, 350, 400,  450,
                     500, 550, 600, 650, 700, 750, 800, 900, 1000, 8000}) {
    Process saver({program, "/S", "--seed", "1"}, environment);
    WaitFor([&] { return server.WindowsTitled(kSaverTitle) > 0; }, std::chrono::seconds(10),
            std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(moment));
    const KeyFigures key = KeyToExit(server, saver, environment);
    worst = std::max(worst, key.Hidden);
    std::printf("%10d ms       %8.1f ms                              %8.1f ms%s   %6.1f ms\n",
                moment, key.Hidden, key.Ended, saver.Running() ? " (still running)" : "", key.Tool);
  }
  std::printf("the longest to the window gone: %.1f ms\n", worst);
}

}  // namespace
}  // namespace halvick::bench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  halvick::bench::Refresh4K();
  halvick::bench::Pauses();
  if (argc > 1) {
    halvick::bench::SaverUnderXvfb(argv[1]);
    halvick::bench::KeyWhileBuilding4K(argv[1]);
  }
  return 0;
}
