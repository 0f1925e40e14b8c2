/*
 * Answers the session bus's screen saver calls by passing them to the watch cycle, each under the
 * caller's bus name. Claim comes first: it takes the name and creates callers_, the watch list
 * that Inhibit, UnInhibit and ReleaseAll work on. A caller is watched while it holds an inhibitor,
 * so that one which leaves the bus without giving it back is released too.
 */
#include "bindings/qt/screensaver_service.h"

#include <QDBusConnectionInterface>
#include <QDBusError>

namespace halvick::qt {

namespace {

const QString kName = QStringLiteral("org.freedesktop.ScreenSaver");

}  // namespace

ScreenSaverService::Outcome ScreenSaverService::Claim() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Outcome::kNoBus;
  QDBusConnectionInterface* daemon = bus.interface();
  if (daemon->isServiceRegistered(kName).value()) return Outcome::kDesktops;
  // Programs call either path.
  for (const QString& path :
       {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")}) {
    // The objects are there before the name is taken, so that a program calling as soon as the
    // name appears finds them.
    bus.registerObject(path, this,
                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
  }
  // Without queueing, a name taken since the check above is refused at once instead of being
  // handed over later.
  const auto reply = daemon->registerService(kName, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::AllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    return Outcome::kDesktops;
  }
  owned_ = true;
  // A desktop that takes the name over holds its own inhibitors from then on.
  connect(daemon, &QDBusConnectionInterface::serviceUnregistered, this,
          [this](const QString& name) {
            if (name != kName) return;
            owned_ = false;
            ReleaseAll();
          });
  // Starts with no names to watch; Inhibit adds them.
  callers_ = std::make_unique<QDBusServiceWatcher>(QString(), bus,
                                                   QDBusServiceWatcher::WatchForUnregistration);
  connect(callers_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
          [this](const QString& caller) {
            callers_->removeWatchedService(caller);
            cycle_.CallerLeft(caller.toStdString());
          });
  return Outcome::kOwned;
}

void ScreenSaverService::Announce(bool active) {
  if (owned_) Q_EMIT ActiveChanged(active);
}

uint ScreenSaverService::Inhibit(const QString& application, const QString& reason) {
  const QString caller = message().service();
  // Asked before the new inhibitor is added, so that only a caller's first one sets up a watch.
  const bool known = cycle_.Held().Holds(caller.toStdString());
  const auto cookie =
      cycle_.Inhibit(caller.toStdString(), application.toStdString(), reason.toStdString());
  if (!cookie) {
    sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("too many inhibitors"));
    // The error reply has already been sent, so this value does not reach the caller.
    return 0;
  }
  if (!known) {
    callers_->addWatchedService(caller);
    // A caller gone before the watch was set would hold the saver off for good.
    if (!connection().interface()->isServiceRegistered(caller).value()) {
      callers_->removeWatchedService(caller);
      cycle_.CallerLeft(caller.toStdString());
    }
  }
  return *cookie;
}

void ScreenSaverService::UnInhibit(uint cookie) {
  const std::string caller = message().service().toStdString();
  cycle_.UnInhibit(caller, cookie);
  // A caller with two cookies stays watched after giving back the first, until it holds none.
  if (!cycle_.Held().Holds(caller)) callers_->removeWatchedService(QString::fromStdString(caller));
}

bool ScreenSaverService::GetActive() { return cycle_.SaverActive(); }

void ScreenSaverService::SimulateUserActivity() { cycle_.SimulateUserActivity(); }

void ScreenSaverService::ReleaseAll() {
  for (const QString& caller : callers_->watchedServices()) {
    cycle_.CallerLeft(caller.toStdString());
  }
  // Emptied so that these callers are not reported a second time when they leave the bus.
  callers_->setWatchedServices({});
}

}  // namespace halvick::qt
