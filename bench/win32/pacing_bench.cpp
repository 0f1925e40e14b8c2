// Measures the Win32 binding's pacing under the real yield, the core's PacedYielder over the
// binding's Win32FrameHost: the wall time and the CPU time of a Pause of 50000 (200001 pause
// yields of 25 us: 5 s by design), and of a solver try's pause at the default delay of 150
// (601 yields: about 15 ms). Not a test; run it with scripts/bench_win32.sh.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

#include "bindings/win32/win32_services.h"
#include "engine/maze.h"
#include "maze/uniform_random.h"
#include "pacing/paced_yielder.h"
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

void Measure(halvick::Maze& engine, float count, int repeats) {
  double wall = 0, cpu = 0;
  for (int i = 0; i < repeats; ++i) {
    LARGE_INTEGER start{}, end{};
    const double cpuStart = CpuSeconds();
    QueryPerformanceCounter(&start);
    engine.Pause(count);
    QueryPerformanceCounter(&end);
    wall += Seconds(start, end);
    cpu += CpuSeconds() - cpuStart;
  }
  std::printf("Pause(%.0f): %.4f s wall, %.1f %% CPU (mean of %d)\n", count, wall / repeats,
              100.0 * cpu / (wall > 0 ? wall : 1), repeats);
}

}  // namespace

int main() {
  halvick::win32::Win32FrameHost frames;
  halvick::PacedYielder yielder(frames);
  halvick::UniformRandom random;
  halvick::Settings settings;
  halvick::Maze engine(settings, random, yielder);
  Measure(engine, 50000, 3);
  Measure(engine, 150, 200);
  return 0;
}
