#include "host/saver_window.h"

#include <limits>
#include <optional>

#include "base/rounding.h"
#include "dialogs/configuration.h"
#include "engine/maze.h"
#include "host/monitor_mazes.h"
#include "host/system_queries.h"
#include "settings/settings.h"

namespace halvick {

namespace {

constexpr double kSecondsPerDay = 86400;

// The whole number at the start of the flag's text; 0 for none. A number beyond 16 bits is
// on, rather than an overflow that would end the saver.
std::int16_t PasswordFlag(const std::string& text) {
  const std::optional<double> number = LeadingNumber(text);
  if (!number) return 0;
  const double value = RoundHalfEven(*number);
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    return 1;
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace

bool SaverWindow::PasswordPathActive() const {
  return queries_.PlatformId() != 2 && usePassword_ != 0;
}

void SaverWindow::Form_Load(Surface& window) {
  window_ = &window;
  window.CoverScreen();
  usePassword_ =
      PasswordFlag(queries_.ReadRegistryText(static_cast<std::int32_t>(kHkeyCurrentUser),
                                             "Control Panel\\Desktop", "ScreenSaveUsePassword"));
  queries_.QueryPlatform();
  if (PasswordPathActive()) services_.Saver.SetScreenSaverRunning(true);
  HideCursorLoop();
  program_.InitSettings();
}

std::pair<std::int16_t, std::int16_t> SaverWindow::WindowPixels() const {
  return ScreenPixels(window_->Metrics());
}

void SaverWindow::Form_Activate() {
  if (!window_ || cycleEntered_ || program_.Ended()) return;
  cycleEntered_ = true;
  if (noMaze_) {
    engine_.ShowBackground(*window_);
    // Nothing draws, so the pauses wait out the time between events; the end leaves at once.
    while (!program_.Ended()) engine_.Pause(ShowPause);
    mazes_.Finish();
    return;
  }
  const auto [width, height] = WindowPixels();
  engine_.SetScreenPixels(width, height);
  engine_.RunCycle(*window_);
  mazes_.Finish();
}

void SaverWindow::Form_Paint() {
  if (window_ && !noMaze_) engine_.DrawMaze(*window_);
}

void SaverWindow::Form_Resize() {
  if (!window_ || !cycleEntered_ || program_.Ended()) return;
  if (noMaze_) {
    window_->Refresh();
    return;
  }
  const auto [width, height] = WindowPixels();
  engine_.Relayout(width, height);
}

void SaverWindow::Form_Click() { Dismiss(Gesture::kClick, Gesture::kNone); }
void SaverWindow::Form_KeyDown() { Dismiss(Gesture::kNone, Gesture::kKeyPress); }
void SaverWindow::Form_KeyPress() { Dismiss(Gesture::kKeyPress, Gesture::kNone); }
void SaverWindow::Form_MouseDown() { Dismiss(Gesture::kNone, Gesture::kClick); }

void SaverWindow::Dismiss(Gesture event, Gesture followUp) {
  if (program_.Ended()) return;
  // The second event of a gesture whose close was just refused asks nothing.
  const bool skip = event != Gesture::kNone && event == skipNext_;
  skipNext_ = Gesture::kNone;
  if (skip) return;
  if (!RequestClose()) skipNext_ = followUp;
}

void SaverWindow::PointerAt(std::int32_t x, std::int32_t y) { pointer_.emplace(x, y); }

void SaverWindow::Form_MouseMove(std::int32_t x, std::int32_t y) {
  if (program_.Ended()) return;
  if (pointer_ == std::pair(x, y)) return;
  pointer_.emplace(x, y);
  if (moveCount_ < std::numeric_limits<std::int16_t>::max()) ++moveCount_;
  if (moveCount_ == 4) RequestClose();
  if (program_.Ended()) return;
  const double now = services_.Time.TimeOfDay();
  if (moveStart_ == 0) {
    moveStart_ = static_cast<std::int32_t>(RoundHalfEven(now));
    return;
  }
  // The start lies ahead of the time of day only when midnight came in between (rounding the
  // start to its whole second puts it at most half a second ahead otherwise).
  double elapsed = now - moveStart_;
  if (elapsed < -1) elapsed += kSecondsPerDay;
  if (elapsed > 10) {
    moveStart_ = 0;
    moveCount_ = 0;
  }
}

bool SaverWindow::RequestClose() {
  // Once the program has ended every close goes ahead. The password dialog runs a modal loop
  // of its own: moves and clicks that reach the saver meanwhile do not ask again.
  if (program_.Ended()) return true;
  if (closing_) return false;
  closing_ = true;
  const bool allowed = Form_QueryUnload();
  closing_ = false;
  if (allowed) Form_Unload();
  return allowed;
}

bool SaverWindow::Form_QueryUnload() {
  if (!PasswordPathActive()) return true;
  ShowCursorLoop();
  // Without a provider no password can have been set: the close goes ahead.
  if (services_.Passwords.VerifyScreenSavePwd() != PasswordCheck::kRefused) return true;
  HideCursorLoop();
  return false;
}

void SaverWindow::Form_Unload() {
  ShowCursorLoop();
  if (PasswordPathActive()) services_.Saver.SetScreenSaverRunning(false);
  program_.EndProgram();
}

void SaverWindow::ShowCursorLoop() {
  CursorControl& cursor = services_.Cursor;
  while (cursor.ShowCursor(true) <= 5) {
  }
}

void SaverWindow::HideCursorLoop() {
  CursorControl& cursor = services_.Cursor;
  while (cursor.ShowCursor(false) >= -5) {
  }
}

}  // namespace halvick
