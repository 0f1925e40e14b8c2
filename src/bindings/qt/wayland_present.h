#pragma once

// Presenting straight to a saver window's Wayland surface, beside Qt's Wayland platform: the
// surface's pixels lie in shared memory that the compositor reads as the window's buffer, so
// they exist once and Qt keeps no buffer of its own for the window. Wayland's headers stay in
// wayland_present.cpp.

#include <QImage>
#include <QRect>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/qt/pixel_memory.h"

struct wl_surface;

namespace halvick::qt::wayland {

// The descriptor of Qt's own connection to the compositor, which input comes in on; -1 when
// Qt's platform is not Wayland.
int QtConnectionDescriptor();

// A window of Qt's Wayland platform that the saver presents to itself: each image is a
// wl_buffer over a memfd of its own, attached to the window's wl_surface with the rectangle
// that changed. Qt's display connection is shared; the binding's objects live on an event
// queue of their own, so Qt's queue is never dispatched here.
class DirectSurface {
 public:
  // Nothing when Qt's platform is not Wayland or its display or the compositor's shared
  // memory cannot be had. The window is given at each put: Qt makes it, and its surface, when
  // the window is first shown, on the screen it is given by then.
  static std::unique_ptr<DirectSurface> Open();
  ~DirectSurface();
  DirectSurface(const DirectSurface&) = delete;
  DirectSurface& operator=(const DirectSurface&) = delete;

  // Gives memory for width x height pixels that the compositor reads as a buffer of this
  // display, or nothing where it cannot be had. Each block, and the display's objects it
  // needs, stay until the last copy of its owner goes; a buffer still attached stays until
  // the next one is committed.
  using Allocator = std::function<std::optional<PixelMemory>(int width, int height)>;
  Allocator SharedPixels() const;

  // Shows the rectangle of the image in the window: attaches its buffer (the image's own
  // where it lies in SharedPixels, else a copy) to the window's surface at the output's
  // buffer scale, damaged there, and commits. Only once the window is exposed (the
  // compositor's configure acked); until then, and on a new surface, buffer or scale, the
  // next put shows the whole image.
  void Put(QWindow* window, const QImage& image, const QRect& rect);

 private:
  struct Connection;
  struct Buffer;
  explicit DirectSurface(std::shared_ptr<Connection> connection);
  static std::shared_ptr<Buffer> NewBuffer(const std::shared_ptr<Connection>& connection, int width,
                                           int height);
  // The buffer whose pixels are the image's; a copy of the image's rectangle where none is.
  std::shared_ptr<Buffer> BufferOf(const QImage& image, const QRect& rect);

  std::shared_ptr<Connection> connection_;
  wl_surface* surface_ = nullptr;     // the surface last committed to
  int scale_ = 0;                     // at that buffer scale
  std::shared_ptr<Buffer> attached_;  // its buffer, kept until the next one is committed
  std::shared_ptr<Buffer> copy_;      // for an image in memory of its own
  bool whole_ = true;
};

}  // namespace halvick::qt::wayland
