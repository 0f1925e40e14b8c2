/*
 * Stands in for randomness, yielding and drawing so that tests can script what the program
 * receives and inspect what it did. Surface methods append a SurfaceCall to one log in call order,
 * which tests can compare through operator== and print through ToString. Callbacks run inside the
 * yields and Refresh, letting a test act in the middle of the program's work.
 */
#include "test_binding.h"

#include <sstream>
#include <utility>

namespace halvick::test {

// A zero seed becomes 1 because the generator only multiplies its state and would stay at zero
// forever.
ScriptedUniform::ScriptedUniform(std::vector<float> script, std::uint32_t seed)
    : script_(script.begin(), script.end()), state_(seed == 0 ? 1 : seed) {}

// Scripted values leave the generator's state alone, so the numbers after the script do not depend
// on its length.
float ScriptedUniform::NextUniform() {
  ++draws_;
  if (!script_.empty()) {
    const float value = script_.front();
    script_.pop_front();
    return value;
  }
  // Park-Miller minimal standard generator; 24 bits of it make a float in [0, 1).
  state_ = static_cast<std::uint32_t>((std::uint64_t{state_} * 48271u) % 2147483647u);
  // The state is at most 2147483646, so the shift leaves at most 16777215 and the quotient stays
  // below 1. From state 1 the next is 48271, which shifts to 377 and gives about 0.0000225.
  return static_cast<float>(state_ >> 7) / 16777216.0f;
}

// The count rises before the callback, which therefore sees this yield included, and it stays
// counted if the callback throws.
void CountingYielder::PauseYield() {
  ++PauseYields;
  if (OnPauseYield) OnPauseYield();
}

void CountingYielder::StepYield() {
  ++StepYields;
  if (OnStepYield) OnStepYield();
}

bool operator==(const SurfaceCall& a, const SurfaceCall& b) {
  return a.What == b.What && a.Args == b.Args && a.Text == b.Text;
}

std::string ToString(const SurfaceCall& call) {
  // Indexed by the value of Kind, so the names must keep the enum's order.
  static const char* const kNames[] = {"CoverScreen",   "SetBackColor",  "SetForeColor",   "Refresh",
                                       "DrawLine",      "DrawBox",        "LoadPicture",
                                       "SetPictureTop", "SetPictureLeft", "SetPictureVisible"};
  std::ostringstream out;
  out << kNames[static_cast<int>(call.What)] << '(';
  for (std::size_t i = 0; i < call.Args.size(); ++i) out << (i ? ", " : "") << call.Args[i];
  if (!call.Text.empty()) out << (call.Args.empty() ? "" : ", ") << '"' << call.Text << '"';
  out << ')';
  return out.str();
}

using Kind = SurfaceCall::Kind;

void RecordingSurface::CoverScreen() { Calls.push_back({Kind::CoverScreen, {}, {}}); }
void RecordingSurface::SetBackColor(Color color) {
  Calls.push_back({Kind::SetBackColor, {double(color)}, {}});
}
void RecordingSurface::SetForeColor(Color color) {
  Calls.push_back({Kind::SetForeColor, {double(color)}, {}});
}
void RecordingSurface::Refresh() {
  Calls.push_back({Kind::Refresh, {}, {}});
  if (OnPaint) OnPaint();
}
void RecordingSurface::DrawLine(float x1, float y1, float x2, float y2, Color color) {
  Calls.push_back({Kind::DrawLine, {x1, y1, x2, y2, double(color)}, {}});
}
void RecordingSurface::DrawBox(float x, float y, float dx, float dy, Color color) {
  Calls.push_back({Kind::DrawBox, {x, y, dx, dy, double(color)}, {}});
}
// The request is logged before the lookup, so failed loads appear in the log too.
std::optional<PictureSize> RecordingSurface::LoadPicture(const std::string& path) {
  Calls.push_back({Kind::LoadPicture, {}, path});
  const auto it = Pictures.find(path);
  if (it == Pictures.end()) return std::nullopt;
  return it->second;
}
void RecordingSurface::SetPictureTop(float top) {
  Calls.push_back({Kind::SetPictureTop, {top}, {}});
}
void RecordingSurface::SetPictureLeft(float left) {
  Calls.push_back({Kind::SetPictureLeft, {left}, {}});
}
void RecordingSurface::SetPictureVisible(bool visible) {
  Calls.push_back({Kind::SetPictureVisible, {visible ? 1.0 : 0.0}, {}});
}
WindowMetrics RecordingSurface::Metrics() const { return Window; }
// For example, 640 by 480 pixels become 9600 by 7200 twips.
void RecordingSurface::SetPixels(int width, int height) {
  Window.TwipsPerPixelX = 15;
  Window.TwipsPerPixelY = 15;
  Window.WidthTwips = width * 15.0;
  Window.HeightTwips = height * 15.0;
}

}  // namespace halvick::test
