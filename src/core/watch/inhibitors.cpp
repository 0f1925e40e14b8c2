/*
 * Keeps the requests in one list, in order of arrival, and finds them by linear scan, which the
 * cap on the list keeps short. An entry leaves either by its own cookie or together with all the
 * others of its caller.
 */
#include "watch/inhibitors.h"

#include <algorithm>

namespace halvick {

std::optional<std::uint32_t> Inhibitors::Inhibit(const std::string& caller,
                                                 const std::string& application,
                                                 const std::string& reason) {
  if (held_.size() >= kMostHeld) return std::nullopt;
  auto taken = [this](std::uint32_t cookie) {
    return std::any_of(held_.begin(), held_.end(),
                       [cookie](const Entry& held) { return held.Cookie == cookie; });
  };
  // The next number after the last one given, past 0 and those still held when it wraps.
  do {
    // Unsigned overflow wraps 4294967295 to 0, which is skipped. The loop must end, because fewer
    // than kMostHeld numbers are taken.
    ++last_;
  } while (last_ == 0 || taken(last_));
  held_.push_back({last_, caller, application, reason});
  return last_;
}

bool Inhibitors::UnInhibit(const std::string& caller, std::uint32_t cookie) {
  const auto found = std::find_if(held_.begin(), held_.end(), [&](const Entry& held) {
    // Both must match, so one program cannot release another's inhibitor.
    return held.Cookie == cookie && held.Caller == caller;
  });
  if (found == held_.end()) return false;
  held_.erase(found);
  return true;
}

std::size_t Inhibitors::CallerLeft(const std::string& caller) {
  return static_cast<std::size_t>(
      std::erase_if(held_, [&](const Entry& held) { return held.Caller == caller; }));
}

bool Inhibitors::Holds(const std::string& caller) const {
  return std::any_of(held_.begin(), held_.end(),
                     [&](const Entry& held) { return held.Caller == caller; });
}

std::string Inhibitors::Describe() const {
  std::string text;
  for (const Entry& held : held_) {
    if (!text.empty()) text += ", ";
    // An empty application name falls back to the bus name, so no entry is listed without a
    // holder.
    text += held.Application.empty() ? held.Caller : held.Application;
    if (!held.Reason.empty()) text += " (" + held.Reason + ")";
  }
  return text;
}

}  // namespace halvick
