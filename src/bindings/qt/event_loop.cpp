#include "bindings/qt/event_loop.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "bindings/qt/wayland_present.h"
#include "bindings/qt/x11.h"

namespace halvick::qt {

FrameHost::Duration QtFrameHost::Now() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

// The wait's timer: a kernel timer file armed for each wait and watched by the event loop,
// which costs less than registering a QTimer with the event dispatcher for every wait (one
// a frame or so). A QTimer of whole milliseconds, rounded up, where no timer file can be had.
class QtFrameHost::WakeTimer {
 public:
  WakeTimer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (fd_ < 0) {
      fallback_.setSingleShot(true);
      fallback_.setTimerType(Qt::PreciseTimer);
      return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
      std::uint64_t expirations = 0;
      if (read(fd_, &expirations, sizeof expirations) > 0) rang_ = true;
    });
  }
  ~WakeTimer() {
    notifier_.reset();
    if (fd_ >= 0) close(fd_);
  }
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;

  void Wait(Duration timeout) {
    if (fd_ < 0) {
      // Rounding up wakes once, at or just after the end, instead of a millisecond early
      // and again for the rest.
      fallback_.start(std::chrono::ceil<std::chrono::milliseconds>(timeout));
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      fallback_.stop();
      return;
    }
    // The same clock as Now(). At least a nanosecond: zero would disarm the timer.
    const std::int64_t ns = std::max<std::int64_t>(std::chrono::nanoseconds(timeout).count(), 1);
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    rang_ = false;
    timerfd_settime(fd_, 0, &when, nullptr);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!rang_) {
      // Woken by something else: disarming also drops an expiry not read yet, so that the
      // next wait does not end at once.
      const itimerspec off{};
      timerfd_settime(fd_, 0, &off, nullptr);
    }
  }

 private:
  int fd_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer fallback_;
  bool rang_ = false;
};

QtFrameHost::QtFrameHost() = default;
QtFrameHost::~QtFrameHost() = default;

void QtFrameHost::WaitForEvents(Duration timeout) {
  if (!timer_) {
    timer_ = std::make_unique<WakeTimer>();
    connection_ = x11::QtConnectionDescriptor();
    if (connection_ < 0) connection_ = wayland::QtConnectionDescriptor();
  }
  if (connection_ >= 0 && timeout <= kShortWait) {
    const Duration start = Now();
    const std::int64_t ns = std::max<std::int64_t>(std::chrono::nanoseconds(timeout).count(), 0);
    const timespec span{static_cast<time_t>(ns / 1'000'000'000),
                        static_cast<long>(ns % 1'000'000'000)};
    pollfd connection{connection_, POLLIN, 0};
    if (ppoll(&connection, 1, &span, nullptr) <= 0) {
      // The time is over (or a signal came): what came meanwhile is handled now.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      return;
    }
    // Something came on the connection, which Qt's own thread reads and hands on: waited for
    // in Qt's dispatcher for the rest of the time.
    timeout -= Now() - start;
    if (timeout <= Duration::zero()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      return;
    }
  }
  timer_->Wait(timeout);
}

void QtFrameHost::PumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace halvick::qt
