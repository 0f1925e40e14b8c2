#include "platform/qt/paced_yielder.h"

#include <QCoreApplication>
#include <chrono>

namespace halvick::qt {

FrameHost::Duration QtFrameHost::Now() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

void QtFrameHost::WaitForEvents(Duration timeout) {
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
  }
  // Rounding up wakes once, at or just after the end, instead of a millisecond early and
  // again for the rest.
  timer_->start(std::chrono::ceil<std::chrono::milliseconds>(timeout));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  timer_->stop();
}

void QtFrameHost::PumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace halvick::qt
