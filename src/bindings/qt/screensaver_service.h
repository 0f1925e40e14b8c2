#pragma once

// org.freedesktop.ScreenSaver on the session bus, where no one else owns it (on a plain
// window manager): programs that ask the session not to idle (a video, a presentation) hold
// the saver off through the watcher's inhibitors. Where the desktop owns the name, the
// watcher leaves it alone: the desktop's idle signal honours its inhibitors already.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <memory>

#include "watch/watch_cycle.h"

namespace halvick::qt {

class ScreenSaverService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  enum class Outcome { kOwned, kDesktops, kNoBus };

  explicit ScreenSaverService(WatchCycle& cycle) : cycle_(cycle) {}
  // Takes the name where no one has it, to give up to a desktop that asks for it later.
  Outcome Claim();
  // The saver has started or ended.
  void Announce(bool active);

 public Q_SLOTS:
  uint Inhibit(const QString& application, const QString& reason);
  void UnInhibit(uint cookie);
  bool GetActive();
  void SimulateUserActivity();

 Q_SIGNALS:
  void ActiveChanged(bool active);

 private:
  void ReleaseAll();

  WatchCycle& cycle_;
  bool owned_ = false;
  std::unique_ptr<QDBusServiceWatcher> callers_;
};

}  // namespace halvick::qt
