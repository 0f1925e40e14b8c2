#pragma once

// The inhibitors of org.freedesktop.ScreenSaver, where the watcher owns that name: programs
// (a video player, a presentation) that ask the session not to go idle while they run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvick {

class Inhibitors {
 public:
  // More than this many at once is a caller gone wrong, not a reason to hold the saver off more.
  static constexpr std::size_t kMostHeld = 1024;

  // A cookie for the caller (its unique bus name), never 0 and never one held already;
  // nothing when kMostHeld are held.
  std::optional<std::uint32_t> Inhibit(const std::string& caller, const std::string& application,
                                       const std::string& reason);
  // Releases the cookie when this caller holds it; false when it does not.
  bool UnInhibit(const std::string& caller, std::uint32_t cookie);
  // Releases every cookie of a caller that has left the bus; how many it held.
  std::size_t CallerLeft(const std::string& caller);

  bool Held() const { return !held_.empty(); }
  std::size_t Count() const { return held_.size(); }
  bool Holds(const std::string& caller) const;
  // Who holds the session awake, for the watcher's report: "player (video), viewer (slides)".
  std::string Describe() const;

 private:
  struct Entry {
    std::uint32_t Cookie;
    std::string Caller, Application, Reason;
  };
  std::vector<Entry> held_;
  std::uint32_t last_ = 0;
};

}  // namespace halvick
