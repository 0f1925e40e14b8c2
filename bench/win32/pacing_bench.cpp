// Measures the Win32 binding's pacing under the real yield, the core's PacedYielder over the
// binding's Win32FrameHost: the wall time and the CPU time of a Pause of 50000 (200001 pause
// yields of 25 us: 5 s by design), and of a solver try's pause at the default delay of 150
// (601 yields: about 15 ms); first with one maze, then with a second maze pausing alike on a
// lane of its own (a fiber, as a second monitor's maze runs), each pause's time taken on its
// own cycle. Not a test; run it with scripts/bench_win32.sh.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

#include "bindings/win32/win32_services.h"
#include "engine/maze.h"
#include "maze/uniform_random.h"
#include "pacing/paced_yielder.h"
#include "services/strands/fiber_strands.h"
#include "settings/settings.h"

namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto value = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) *
           1e-7;
  };
  return value(kernel) + value(user);
}

// The mean wall time of the pauses, and the process's CPU over them.
struct Timed {
  double Wall = 0;
  double Cpu = 0;
};

Timed Measure(halvick::Maze& engine, float count, int repeats) {
  Timed timed;
  for (int i = 0; i < repeats; ++i) {
    LARGE_INTEGER start{}, end{};
    const double cpuStart = CpuSeconds();
    QueryPerformanceCounter(&start);
    engine.Pause(count);
    QueryPerformanceCounter(&end);
    timed.Wall += Seconds(start, end);
    timed.Cpu += CpuSeconds() - cpuStart;
  }
  timed.Wall /= repeats;
  timed.Cpu /= repeats;
  return timed;
}

void Print(const char* what, float count, int repeats, const Timed& timed) {
  std::printf("%s Pause(%.0f): %.4f s wall, %.1f %% CPU (mean of %d)\n", what, count, timed.Wall,
              100.0 * timed.Cpu / (timed.Wall > 0 ? timed.Wall : 1), repeats);
}

// A second screen that shows nothing.
class NoScreen : public halvick::ScreenPresenter {
 public:
  void Present() override {}
  bool PresentPending() override { return false; }
};

}  // namespace

int main() {
  halvick::win32::Win32FrameHost frames;
  halvick::strands::FiberStrands strands;
  halvick::PacedYielder yielder(frames, &strands);
  halvick::UniformRandom random;
  halvick::Settings settings;
  halvick::Maze engine(settings, random, yielder);
  const struct {
    float Count;
    int Repeats;
  } pauses[] = {{50000, 3}, {150, 200}};
  for (const auto& pause : pauses) {
    Print("one maze:", pause.Count, pause.Repeats, Measure(engine, pause.Count, pause.Repeats));
  }

  // The same pauses on two cycles at once: the lane's from its first turn, which comes at the
  // caller's first yield, so that both run side by side throughout.
  halvick::UniformRandom laneRandom(7);
  halvick::Settings laneSettings;
  halvick::Maze lane(laneSettings, laneRandom, yielder);
  NoScreen screen;
  for (const auto& pause : pauses) {
    Timed onLane;
    bool done = false;
    if (!yielder.StartLane(
            [&] {
              onLane = Measure(lane, pause.Count, pause.Repeats);
              done = true;
            },
            screen, nullptr)) {
      std::printf("no lane: the system has no fibers\n");
      return 1;
    }
    const Timed onCaller = Measure(engine, pause.Count, pause.Repeats);
    // The lane started a yield later: its last pause may still be under way.
    while (!done) engine.Pause(1);
    Print("two mazes, the caller's:", pause.Count, pause.Repeats, onCaller);
    std::printf("two mazes, the lane's: Pause(%.0f): %.4f s wall (mean of %d)\n", pause.Count,
                onLane.Wall, pause.Repeats);
  }
  return 0;
}
