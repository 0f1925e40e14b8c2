#pragma once

// The test binding of the platform's system services: a window list, a cursor counter, a
// saver-state log, a password provider whose answers the test sets, a settable clock, a
// message-box log, an end-of-program flag, and dialog windows whose system dialogs answer
// as the test says. They behave as the real services do, minus the screen.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/dialog_services.h"
#include "host/host_services.h"
#include "base/messages.h"
#include "host/version_query.h"

namespace halvick::test {

struct MessageBox {
  std::string Text;
  std::string Caption;
  bool operator==(const MessageBox&) const = default;
};

// Records every message box instead of showing it.
class RecordingMessages : public Messages {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override {
    Shown.push_back({text, caption});
  }
  std::string ProgramName() const override { return "HalvickMaze"; }

  std::vector<MessageBox> Shown;
};

// Reports the platform family it is set to, or fails.
class FixedVersion : public VersionQuery {
 public:
  bool GetVersionExA(OsVersionInfo& info) override {
    ++Calls;
    if (Fail) return false;
    info.PlatformId = Platform;
    return true;
  }
  std::uint32_t Platform = 2;
  bool Fail = false;
  int Calls = 0;
};

// The system's side of the saver: windows by title and the saver's claim, the cursor's display
// count, the saver-running flag, the password provider, the clock and the end of the program.
class HostBinding : public InstanceLookup,
                    public CursorControl,
                    public SaverState,
                    public PasswordProvider,
                    public Clock,
                    public ProgramControl {
 public:
  bool FindWindowA(const std::string& title) override {
    Lookups.push_back(title);
    return Windows.count(title) != 0;
  }
  // Like a lock: the first claim holds it, every later one is refused.
  bool ClaimSaverInstance() override {
    ++Claims;
    if (SaverClaimed) return false;
    SaverClaimed = true;
    return true;
  }

  std::int32_t ShowCursor(bool show) override {
    ++CursorCalls;
    CursorCount += show ? 1 : -1;
    return CursorCount;
  }

  void SetScreenSaverRunning(bool running) override { SaverRunning.push_back(running); }

  // The next answer of the queue, else Answer. OnVerify runs first, as the platform's dialog
  // runs its own loop (a test may deliver events there).
  PasswordCheck VerifyScreenSavePwd() override {
    ++Verifications;
    CursorAtVerify.push_back(CursorCount);
    if (OnVerify) OnVerify();
    if (!Answers.empty()) {
      const PasswordCheck answer = Answers.front();
      Answers.pop_front();
      return answer;
    }
    return Answer;
  }
  void PwdChangePasswordA(const std::string& provider, std::uint32_t owner) override {
    PasswordChanges.push_back({provider, owner});
  }

  double TimeOfDay() override { return Now; }

  void EndProgram() override { ++EndCalls; }

  std::set<std::string> Windows;  // titles of the top-level windows that exist
  std::vector<std::string> Lookups;
  bool SaverClaimed = false;  // another copy's saver holds the session's claim
  int Claims = 0;
  std::int32_t CursorCount = 0;  // the display count; the cursor shows while it is >= 0
  int CursorCalls = 0;
  std::vector<bool> SaverRunning;  // every SetScreenSaverRunning call
  PasswordCheck Answer = PasswordCheck::kVerified;
  std::deque<PasswordCheck> Answers;
  std::vector<std::int32_t> CursorAtVerify;  // the display count during each password dialog
  int Verifications = 0;
  std::function<void()> OnVerify;
  struct PasswordChange {
    std::string Provider;
    std::uint32_t Owner;
    bool operator==(const PasswordChange&) const = default;
  };
  std::vector<PasswordChange> PasswordChanges;
  double Now = 12 * 3600;  // seconds since midnight
  int EndCalls = 0;
};

// A dialog window: counts its topmost and close calls.
class TestDialogWindow : public DialogWindow {
 public:
  void SetTopmost() override { ++TopmostCalls; }
  void CloseWindow() override { ++CloseCalls; }
  int TopmostCalls = 0;
  int CloseCalls = 0;
};

// The configuration dialog's window: the colour and file dialogs answer from their queues
// (nothing left: the user cancelled) and record what they were asked.
class TestConfigurationWindow : public ConfigurationWindow {
 public:
  void SetTopmost() override { ++TopmostCalls; }
  void CloseWindow() override { ++CloseCalls; }
  void ShowAboutBox() override {
    ++AboutShown;
    if (OnAbout) OnAbout();
  }
  std::optional<Color> ChooseColorA(Color initial, std::uint32_t flags) override {
    ColorRequests.push_back({initial, flags});
    if (Colors.empty()) return std::nullopt;
    const auto color = Colors.front();
    Colors.pop_front();
    return color;
  }
  std::optional<std::string> GetOpenFileNameA(const OpenFileRequest& request) override {
    FileRequests.push_back(request);
    if (Files.empty()) return std::nullopt;
    const auto file = Files.front();
    Files.pop_front();
    return file;
  }

  int TopmostCalls = 0;
  int CloseCalls = 0;
  int AboutShown = 0;
  std::function<void()> OnAbout;
  struct ColorRequest {
    Color Initial;
    std::uint32_t Flags;
  };
  std::vector<ColorRequest> ColorRequests;
  std::deque<std::optional<Color>> Colors;  // nullopt: cancelled
  std::vector<OpenFileRequest> FileRequests;
  std::deque<std::optional<std::string>> Files;  // nullopt: cancelled
};

}  // namespace halvick::test
