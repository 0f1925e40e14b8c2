#pragma once

// GNOME's idle signal, on X11 and Wayland alike: the shell's idle monitor on the session bus
// (org.gnome.Mutter.IdleMonitor), which honours the session's own inhibitors.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "bindings/qt/idle_signal.h"

namespace halvick::qt {

class GnomeIdle : public QObject, public IdleSignal {
  Q_OBJECT

 public:
  // The monitor when the session bus has it; nothing, with the reason, when not.
  static std::unique_ptr<GnomeIdle> Find(std::string& why);

  bool Start(std::int32_t seconds, Events events, std::string& error) override;
  void RestartCount() override;

 private Q_SLOTS:
  void OnWatchFired(uint id);

 private:
  explicit GnomeIdle(QDBusConnection bus) : bus_(std::move(bus)) {}
  // A watch that fires once the idle time reaches the milliseconds; 0 when refused.
  std::uint32_t AddIdleWatch(std::uint64_t milliseconds);
  std::uint32_t AddUserActiveWatch();
  void RemoveWatch(std::uint32_t& id);

  QDBusConnection bus_;
  std::unique_ptr<QDBusServiceWatcher> owner_;
  Events events_;
  std::uint64_t milliseconds_ = 0;  // the idle time
  std::uint64_t idleWatchAt_ = 0;   // when the idle watch fires, in the monitor's idle time
  std::uint32_t idleWatch_ = 0, activeWatch_ = 0;
};

}  // namespace halvick::qt
