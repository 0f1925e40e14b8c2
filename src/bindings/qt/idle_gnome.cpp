/*
 * Turns the watches of a session bus service into Idle and Active calls. Find checks that the
 * service is there, Start subscribes to its signal and adds the idle watch, and OnWatchFired tells
 * by the id which watch fired. RestartCount leaves the monitor's idle time alone and moves the
 * idle watch further out. An id of 0 stands for no watch.
 */
#include "bindings/qt/idle_gnome.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariant>

namespace halvick::qt {

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
constexpr int kCallLimitMs = 5000;

}  // namespace

std::unique_ptr<GnomeIdle> GnomeIdle::Find(std::string& why) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    why = "no session bus";
    return nullptr;
  }
  if (!bus.interface()->isServiceRegistered(kService).value()) {
    why = "not on the session bus";
    return nullptr;
  }
  return std::unique_ptr<GnomeIdle>(new GnomeIdle(bus));
}

bool GnomeIdle::Start(std::int32_t seconds, Events events, std::string& error) {
  events_ = std::move(events);
  milliseconds_ = static_cast<std::uint64_t>(seconds) * 1000u;
  // Subscribed before the watch is added, so that its first firing is not missed.
  if (!bus_.connect(kService, kPath, kInterface, QStringLiteral("WatchFired"), this,
                    SLOT(OnWatchFired(uint)))) {
    error = "cannot listen to GNOME's idle monitor";
    return false;
  }
  owner_ = std::make_unique<QDBusServiceWatcher>(kService, bus_,
                                                 QDBusServiceWatcher::WatchForUnregistration);
  connect(owner_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
          [this] { events_.Lost("GNOME's idle monitor has left the session bus"); });
  idleWatch_ = AddIdleWatch(milliseconds_);
  if (idleWatch_ == 0) {
    error = "GNOME's idle monitor refuses a watch";
    return false;
  }
  return true;
}

void GnomeIdle::OnWatchFired(uint id) {
  // 0 would match a watch that is not set.
  if (id == 0) return;
  if (id == idleWatch_) {
    // Idle watches fire each time the idle time passes theirs; input is a watch of its own,
    // which fires once.
    if (activeWatch_ == 0) activeWatch_ = AddUserActiveWatch();
    // Told after the active watch is asked for, so that input during the handler is noticed too.
    events_.Idle();
  } else if (id == activeWatch_) {
    activeWatch_ = 0;
    // RestartCount may have left the watch further out: with an idle time of 300000 ms, a restart
    // at 320000 puts it at 620000. Input has set the monitor's count back, so the watch returns to
    // 300000.
    if (idleWatchAt_ != milliseconds_) {
      RemoveWatch(idleWatch_);
      idleWatch_ = AddIdleWatch(milliseconds_);
    }
    events_.Active();
  }
}

void GnomeIdle::RestartCount() {
  // The monitor counts from the last input: the next idle comes at the idle time from now,
  // and after the next input at the idle time again.
  const QDBusReply<quint64> idle = bus_.call(
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetIdletime")),
      QDBus::Block, kCallLimitMs);
  // Without an answer the count is taken as 0, which gives the plain idle time.
  const std::uint64_t now = idle.isValid() ? idle.value() : 0;
  RemoveWatch(idleWatch_);
  idleWatch_ = AddIdleWatch(now + milliseconds_);
  // The next input must bring the watch back to the plain idle time; from 0 it is there already.
  // That input is passed on as Active too.
  if (activeWatch_ == 0 && now > 0) activeWatch_ = AddUserActiveWatch();
}

std::uint32_t GnomeIdle::AddIdleWatch(std::uint64_t milliseconds) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("AddIdleWatch"));
  call << QVariant::fromValue<quint64>(milliseconds);
  const QDBusReply<uint> id = bus_.call(call, QDBus::Block, kCallLimitMs);
  idleWatchAt_ = milliseconds;
  return id.isValid() ? id.value() : 0;
}

std::uint32_t GnomeIdle::AddUserActiveWatch() {
  const QDBusReply<uint> id =
      bus_.call(QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                               QStringLiteral("AddUserActiveWatch")),
                QDBus::Block, kCallLimitMs);
  return id.isValid() ? id.value() : 0;
}

// Clears the caller's id, so that a watch is not removed twice.
void GnomeIdle::RemoveWatch(std::uint32_t& id) {
  if (id == 0) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("RemoveWatch"));
  call << QVariant::fromValue<uint>(id);
  bus_.call(call, QDBus::Block, kCallLimitMs);
  id = 0;
}

}  // namespace halvick::qt
