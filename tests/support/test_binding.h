#pragma once

// The test binding: a scripted uniform generator, a yield that counts, and a surface that
// records every call. They behave as the real bindings do, minus the screen.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "maze/random_source.h"
#include "display/surface.h"
#include "pacing/yielder.h"

namespace halvick::test {

// Returns the scripted numbers in order; once they run out, a fixed-seed generator
// (std::minstd_rand style) takes over so long runs stay deterministic.
class ScriptedUniform : public RandomSource {
 public:
  ScriptedUniform() = default;
  explicit ScriptedUniform(std::vector<float> script, std::uint32_t seed = 1);

  void Push(float value) { script_.push_back(value); }
  float NextUniform() override;
  void Randomize() override { ++randomizeCalls_; }

  int Draws() const { return draws_; }
  int RandomizeCalls() const { return randomizeCalls_; }

 private:
  std::deque<float> script_;
  std::uint32_t state_ = 1;
  int draws_ = 0;
  int randomizeCalls_ = 0;
};

// Counts both kinds of yield and runs an optional callback on each, for instance a
// repaint in the middle of carving or an exception that ends RunCycle.
class CountingYielder : public Yielder {
 public:
  CountingYielder() = default;
  // A binding that is called once every interval carving steps.
  explicit CountingYielder(std::uint32_t interval) : interval_(interval) {}

  void PauseYield() override;
  void StepYield() override;
  std::uint32_t StepInterval() const override { return interval_; }

  std::int64_t PauseYields = 0;
  std::int64_t StepYields = 0;
  std::function<void()> OnPauseYield;
  std::function<void()> OnStepYield;

 private:
  std::uint32_t interval_ = 1;
};

// One recorded surface call. Args holds the numeric arguments in call order; Text the path
// of LoadPicture.
struct SurfaceCall {
  enum class Kind {
    CoverScreen,
    SetBackColor,
    SetForeColor,
    Refresh,
    DrawLine,
    DrawBox,
    LoadPicture,
    SetPictureTop,
    SetPictureLeft,
    SetPictureVisible
  };
  Kind What;
  std::vector<double> Args;
  std::string Text;
};

bool operator==(const SurfaceCall& a, const SurfaceCall& b);
std::string ToString(const SurfaceCall& call);
// Lets GoogleTest print calls in failure messages.
inline void PrintTo(const SurfaceCall& call, std::ostream* out) { *out << ToString(call); }

// Logs every call. Refresh logs itself, then runs OnPaint (the paint handler) before
// returning, as a real window does. Pictures "load" when their path is in Pictures.
class RecordingSurface : public Surface {
 public:
  void CoverScreen() override;
  void SetBackColor(Color color) override;
  void SetForeColor(Color color) override;
  void Refresh() override;
  void DrawLine(float x1, float y1, float x2, float y2, Color color) override;
  void DrawBox(float x, float y, float dx, float dy, Color color) override;
  std::optional<PictureSize> LoadPicture(const std::string& path) override;
  void SetPictureTop(float top) override;
  void SetPictureLeft(float left) override;
  void SetPictureVisible(bool visible) override;
  WindowMetrics Metrics() const override;

  // Sets the window size in pixels at 15 twips per pixel.
  void SetPixels(int width, int height);

  std::vector<SurfaceCall> Calls;
  std::function<void()> OnPaint;
  std::map<std::string, PictureSize> Pictures;
  WindowMetrics Window{};
};

// A surface that discards every call, for benchmarks and long runs.
class NullSurface : public Surface {
 public:
  void CoverScreen() override {}
  void SetBackColor(Color) override {}
  void SetForeColor(Color) override {}
  void Refresh() override {
    if (OnPaint) OnPaint();
  }
  void DrawLine(float, float, float, float, Color) override { ++Draws; }
  void DrawBox(float, float, float, float, Color) override { ++Draws; }
  std::optional<PictureSize> LoadPicture(const std::string&) override { return std::nullopt; }
  void SetPictureTop(float) override {}
  void SetPictureLeft(float) override {}
  void SetPictureVisible(bool) override {}
  WindowMetrics Metrics() const override { return Window; }

  std::function<void()> OnPaint;
  WindowMetrics Window{};
  std::int64_t Draws = 0;
};

}  // namespace halvick::test
