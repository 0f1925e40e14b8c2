#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "display/surface.h"
#include "host/host_services.h"

namespace halvick {

class Maze;
class MonitorMazes;
class ProgramActions;
class SystemQueries;

// The platform's services that the saver window uses.
struct SaverServices {
  CursorControl& Cursor;
  SaverState& Saver;
  PasswordProvider& Passwords;
  Clock& Time;
};

// The saver window's caption, which a second copy started with "/S" looks for.
inline constexpr std::string_view kSaverWindowTitle = "Halvick Maze Screen Saver n";

// The logic of the full-screen saver window: its handlers, the password path, both cursor
// loops and the movement rule. The binding makes its window, calls Form_Load with it, shows
// it and calls Form_Activate, and forwards paint, input and close requests. Every dismissal
// goes one way: a close request runs the close query, which may refuse; if it does not, the
// unload ends the program.
class SaverWindow {
 public:
  // The engine it runs, the further monitors' mazes that run beside it, the system queries it
  // reads the password flag and the platform with, and the program it loads the settings of
  // and ends.
  SaverWindow(Maze& engine, MonitorMazes& mazes, SystemQueries& queries, ProgramActions& program,
              const SaverServices& services)
      : engine_(engine), mazes_(mazes), queries_(queries), program_(program), services_(services) {}

  // The desktop's password flag, read when the window loads; non-zero = on.
  std::int16_t UsePassword() const { return usePassword_; }
  // Mouse moves counted since the last reset, and the whole second of the first of them
  // (0: none recorded).
  std::int16_t MoveCount() const { return moveCount_; }
  std::int32_t MoveStart() const { return moveStart_; }
  // The close query asks for the password: not the NT family, and the flag is on.
  bool PasswordPathActive() const;

  // Covers the screen, reads the password flag and the platform, tells the platform that a
  // saver runs (on the password path), hides the cursor and initialises the settings.
  void Form_Load(Surface& window);
  // Measures the window and runs the mazes until the program ends, the further monitors'
  // (MonitorMazes) taking turns with this window's; returns once every one has returned. A run
  // has one run cycle however often the window is activated: an activation while the cycle
  // runs (after the password dialog, say) returns at once.
  void Form_Activate();
  // This window shows no maze, only the settings' background colour: a copy of the program
  // in a module's window on a monitor that the monitor setting leaves without a maze. Called
  // before Form_Activate, which then keeps the window so until the program ends; a paint or
  // a resize only clears it again.
  void ShowNoMaze() { noMaze_ = true; }
  void Form_Paint();
  // The window's size has changed (its surface already has the new size): once the mazes
  // run, the maze under way is left and a new one laid out for the new size follows at
  // once; before, Form_Activate measures the window anyway.
  void Form_Resize();
  // A key or a click, whatever the key, button or shift state, asks to close the window.
  // A key comes as KeyDown then KeyPress and a click as MouseDown then Click: when the close
  // asked by the first was refused, the second does not ask again.
  void Form_Click();
  void Form_KeyDown();
  void Form_KeyPress();
  void Form_MouseDown();
  // The movement rule, for the pointer's position (x, y) in screen coordinates: a move to
  // the position of the last one (or to where the pointer was when the window was shown) is
  // no move, since systems also report one when a window appears or the cursor changes under
  // a pointer that stays put; the fourth counted move asks to close the window.
  void Form_MouseMove(std::int32_t x, std::int32_t y);
  // Where the pointer is when the window is shown, in screen coordinates: a move reported
  // there is no move.
  void PointerAt(std::int32_t x, std::int32_t y);
  // Any close request, from the handlers above or from the system: runs the close query
  // and, when it does not refuse, the unload. True when the window closes (also once the
  // program has ended); false when the close was refused or a close query is under way.
  bool RequestClose();
  // The close query: true to allow the close. On the password path it shows the cursor,
  // asks for the password and hides the cursor again when it is refused.
  bool Form_QueryUnload();
  // Shows the cursor, clears the saver-running state and ends the program.
  void Form_Unload();

 private:
  enum class Gesture { kNone, kKeyPress, kClick };
  void Dismiss(Gesture event, Gesture followUp);
  // The window's size in pixels, from its metrics.
  std::pair<std::int16_t, std::int16_t> WindowPixels() const;
  void ShowCursorLoop();
  void HideCursorLoop();

  Maze& engine_;
  MonitorMazes& mazes_;
  SystemQueries& queries_;
  ProgramActions& program_;
  SaverServices services_;
  Surface* window_ = nullptr;
  std::int16_t usePassword_ = 0;
  std::int16_t moveCount_ = 0;
  std::int32_t moveStart_ = 0;
  std::optional<std::pair<std::int32_t, std::int32_t>> pointer_;  // the last position seen
  bool cycleEntered_ = false;
  bool noMaze_ = false;
  bool closing_ = false;               // a close query is under way
  Gesture skipNext_ = Gesture::kNone;  // the second event of a gesture whose close was refused
};

}  // namespace halvick
