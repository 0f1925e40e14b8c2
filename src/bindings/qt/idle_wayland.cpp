/*
 * Opens a Wayland connection of its own, beside Qt's, and turns the compositor's idle and resumed
 * events into Idle and Active. Connect collects the globals, Offers picks the protocol, and Start
 * arms it and lets a socket notifier drive Dispatch. Start needs an Offers that returned true,
 * since Arm uses the seat and the protocol's global found there. The listeners get the shared
 * Globals as their data and reach the WaylandIdle through its owner.
 */
#include "bindings/qt/idle_wayland.h"

#include <wayland-client.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace halvick::qt {

// Owns the connection and the objects made on it; owner only points back. A null pointer means not
// offered or not made yet.
struct WaylandIdle::Globals {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  ext_idle_notifier_v1* notifier = nullptr;
  org_kde_kwin_idle* kdeIdle = nullptr;
  IdleSource protocol = IdleSource::kExtIdleNotify;
  std::uint32_t milliseconds = 0;
  ext_idle_notification_v1* notification = nullptr;
  org_kde_kwin_idle_timeout* timeout = nullptr;
  WaylandIdle* owner = nullptr;
  std::unique_ptr<QSocketNotifier> readable;

  // The notifier goes first, while its descriptor is still open, and the display last, after the
  // objects that live on it. The checks let Connect drop a half-filled one when it fails.
  ~Globals() {
    readable.reset();
    if (notification) ext_idle_notification_v1_destroy(notification);
    if (timeout) org_kde_kwin_idle_timeout_release(timeout);
    if (notifier) ext_idle_notifier_v1_destroy(notifier);
    if (kdeIdle) org_kde_kwin_idle_destroy(kdeIdle);
    if (seat) wl_seat_destroy(seat);
    if (registry) wl_registry_destroy(registry);
    if (display) wl_display_disconnect(display);
  }
};

namespace {

using Globals = WaylandIdle::Globals;

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
  auto* g = static_cast<Globals*>(data);
  // The first seat is kept: a further one fails this test and matches neither name below.
  if (!g->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
    // Version 1 is enough, as the seat is only handed on as an argument, and a client may not bind
    // a higher version than is offered.
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
    g->notifier = static_cast<ext_idle_notifier_v1*>(
        wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
    g->kdeIdle = static_cast<org_kde_kwin_idle*>(
        wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
}
// Needed though empty: libwayland calls the listener's entry for the event.
void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

// Both protocols say the same two things.
template <typename Object>
void OnIdle(void* data, Object*) {
  static_cast<Globals*>(data)->owner->Idle();
}
template <typename Object>
void OnResumed(void* data, Object*) {
  static_cast<Globals*>(data)->owner->Resumed();
}
// The two protocols' handlers differ only in the type of the object, hence one template for both.
const ext_idle_notification_v1_listener kNotificationListener = {
    OnIdle<ext_idle_notification_v1>, OnResumed<ext_idle_notification_v1>};
const org_kde_kwin_idle_timeout_listener kTimeoutListener = {OnIdle<org_kde_kwin_idle_timeout>,
                                                             OnResumed<org_kde_kwin_idle_timeout>};

}  // namespace

// Set before Start arms anything, so that the listeners find their owner.
WaylandIdle::WaylandIdle(std::unique_ptr<Globals> globals) : wl_(std::move(globals)) {
  wl_->owner = this;
}
WaylandIdle::~WaylandIdle() = default;

std::unique_ptr<WaylandIdle> WaylandIdle::Connect(std::string& why) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) {
    why = "WAYLAND_DISPLAY is not set";
    return nullptr;
  }
  auto g = std::make_unique<Globals>();
  // With null, libwayland finds the display from the environment itself; name serves the check and
  // the messages.
  g->display = wl_display_connect(nullptr);
  if (!g->display) {
    why =
        std::string("cannot connect to the Wayland display ") + name + ": " + std::strerror(errno);
    return nullptr;
  }
  g->registry = wl_display_get_registry(g->display);
  wl_registry_add_listener(g->registry, &kRegistryListener, g.get());
  // Returns once the compositor has answered the registry request, so OnGlobal has seen the
  // globals by then.
  if (wl_display_roundtrip(g->display) < 0) {
    why = std::string("the Wayland display ") + name + " closed the connection";
    return nullptr;
  }
  // The move leaves the Globals at the same address, which the registry listener holds.
  return std::unique_ptr<WaylandIdle>(new WaylandIdle(std::move(g)));
}

bool WaylandIdle::Offers(IdleSource protocol, std::string& why) {
  const bool offered =
      protocol == IdleSource::kExtIdleNotify ? wl_->notifier != nullptr : wl_->kdeIdle != nullptr;
  if (!offered) {
    why = "the compositor does not offer it";
    return false;
  }
  if (!wl_->seat) {
    why = "the compositor offers no seat";
    return false;
  }
  // Noted only on success; Arm and RestartCount choose their requests by it.
  wl_->protocol = protocol;
  return true;
}

bool WaylandIdle::Start(std::int32_t seconds, Events events, std::string& /*error*/) {
  events_ = std::move(events);
  wl_->milliseconds = static_cast<std::uint32_t>(seconds) * 1000u;
  Arm();
  wl_->readable =
      std::make_unique<QSocketNotifier>(wl_display_get_fd(wl_->display), QSocketNotifier::Read);
  QObject::connect(wl_->readable.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
  // Requests only gather in a buffer until flushed; the event loop would otherwise wait for a
  // compositor that has not heard them.
  wl_display_flush(wl_->display);
  return true;
}

void WaylandIdle::Arm() {
  if (wl_->protocol == IdleSource::kExtIdleNotify) {
    // A new notification counts from its making.
    if (wl_->notification) ext_idle_notification_v1_destroy(wl_->notification);
    wl_->notification =
        ext_idle_notifier_v1_get_idle_notification(wl_->notifier, wl_->milliseconds, wl_->seat);
    ext_idle_notification_v1_add_listener(wl_->notification, &kNotificationListener, wl_.get());
  } else {
    // Reached from Start alone, as RestartCount keeps this object and does not arm again.
    wl_->timeout = org_kde_kwin_idle_get_idle_timeout(wl_->kdeIdle, wl_->seat, wl_->milliseconds);
    org_kde_kwin_idle_timeout_add_listener(wl_->timeout, &kTimeoutListener, wl_.get());
  }
}

void WaylandIdle::RestartCount() {
  if (wl_->protocol == IdleSource::kExtIdleNotify) {
    Arm();
  } else {
    // Counts as input for this timeout only, so its count starts again without a new object.
    org_kde_kwin_idle_timeout_simulate_user_activity(wl_->timeout);
  }
  wl_display_flush(wl_->display);
}

void WaylandIdle::Dispatch() {
  // Reads what made the descriptor readable and runs the listeners, and so the Idle and Active
  // handlers, before it returns.
  if (wl_display_dispatch(wl_->display) < 0) {
    // A closed socket stays readable, so the notifier would fire again and again.
    wl_->readable->setEnabled(false);
    events_.Lost("the Wayland compositor has closed the connection");
    return;
  }
  // Sends what the handlers asked for meanwhile.
  wl_display_flush(wl_->display);
}

void WaylandIdle::Idle() { events_.Idle(); }
void WaylandIdle::Resumed() { events_.Active(); }

}  // namespace halvick::qt
