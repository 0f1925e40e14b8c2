// Which idle signal the watcher takes from what the session offers, and the name of the lock
// that keeps a second watcher out of the same session.

#include "watch/idle_source.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace halvick::test {
namespace {

using S = IdleSource;

// A session that offers the given sources and records what it was asked.
class FakeSession : public SessionProbe {
 public:
  explicit FakeSession(std::set<S> offered) : offered_(std::move(offered)) {}
  // The reason ends in the source's own number, so a test can tell which source a quoted reason
  // belongs to; why is left untouched when the source is offered.
  bool Offers(S source, std::string& why) override {
    asked.push_back(source);
    if (offered_.count(source)) return true;
    why = "not here (" + std::to_string(static_cast<int>(source)) + ")";
    return false;
  }
  // In call order and with the refused sources included, so comparing it shows both the order of
  // asking and where the asking stopped.
  std::vector<S> asked;

 private:
  std::set<S> offered_;
};

// Each row offers a set and states the full list of questions expected. Offering a later source as
// well, as the X11 screen saver is in the first three rows, shows that it is neither preferred nor
// asked about.
TEST(IdleSourceChoice, TheFirstOfferedInOrderIsTakenAndNothingAfterItIsAsked) {
  struct Case {
    const char* session;
    std::set<S> offered;
    std::optional<S> chosen;
    std::vector<S> asked;
  } const cases[] = {
      {"a compositor with both protocols, on GNOME, with Xwayland",
       {S::kExtIdleNotify, S::kKdeIdle, S::kGnomeIdleMonitor, S::kX11ScreenSaver},
       S::kExtIdleNotify,
       {S::kExtIdleNotify}},
      {"sway 1.7 with Xwayland",
       {S::kKdeIdle, S::kX11ScreenSaver},
       S::kKdeIdle,
       {S::kExtIdleNotify, S::kKdeIdle}},
      {"GNOME on X11",
       {S::kGnomeIdleMonitor, S::kX11ScreenSaver},
       S::kGnomeIdleMonitor,
       {S::kExtIdleNotify, S::kKdeIdle, S::kGnomeIdleMonitor}},
      {"a window manager on X11",
       {S::kX11ScreenSaver},
       S::kX11ScreenSaver,
       {S::kExtIdleNotify, S::kKdeIdle, S::kGnomeIdleMonitor, S::kX11ScreenSaver}},
      {"nothing at all",
       {},
       std::nullopt,
       {S::kExtIdleNotify, S::kKdeIdle, S::kGnomeIdleMonitor, S::kX11ScreenSaver}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session);
    FakeSession session(c.offered);
    const IdleSourceChoice choice = ChooseIdleSource(session);
    EXPECT_EQ(choice.Source, c.chosen);
    EXPECT_EQ(session.asked, c.asked);
    // Passed holds the refused sources only, so the chosen one is taken off the count: GNOME on
    // X11 asks three and passes two, while a session with nothing asks four and passes all four.
    EXPECT_EQ(choice.Passed.size(), c.asked.size() - (c.chosen ? 1 : 0));
  }
}

// An empty set makes the fake refuse every source, so each of them must leave its reason in the
// line.
TEST(IdleSourceChoice, WithNoneTheOneLineNamesEverySourceAndWhyItWasPassed) {
  FakeSession session({});
  const std::string line = NoIdleSourceLine(ChooseIdleSource(session));
  EXPECT_EQ(line.find('\n'), std::string::npos);
  for (const S source : kIdleSourceOrder) {
    // Name and reason are searched for as one piece; a reason attached to the wrong source would
    // carry another number and fail.
    EXPECT_NE(line.find(IdleSourceName(source) + ": not here (" +
                        std::to_string(static_cast<int>(source)) + ")"),
              std::string::npos)
        << line;
  }
}

// The Wayland display wins when both are given, and only the last part of its path counts. For X11
// the screen number is dropped, so ":0", ":0.0" and "unix:0.1" share one lock, while a host such
// as localhost stays in the name. A space or colon becomes an underscore.
TEST(WatchLock, OneNamePerDisplayOfTheSession) {
  struct Case {
    const char* wayland;
    const char* x11;
    const char* name;
  } const cases[] = {
      {"wayland-1", ":0", "halvick-maze-watch.wayland-1.lock"},
      {"/run/user/1000/wayland-0", "", "halvick-maze-watch.wayland-0.lock"},
      {"my display", "", "halvick-maze-watch.wayland-my_display.lock"},
      {"", ":0", "halvick-maze-watch.x11_0.lock"},
      {"", ":0.0", "halvick-maze-watch.x11_0.lock"},
      {"", "unix:0.1", "halvick-maze-watch.x11_0.lock"},
      {"", "localhost:10.0", "halvick-maze-watch.x11localhost_10.lock"},
      {"", "", "halvick-maze-watch.lock"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WatchLockName(c.wayland, c.x11), c.name) << c.wayland << " | " << c.x11;
  }
}

}  // namespace
}  // namespace halvick::test
