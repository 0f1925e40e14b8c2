#include "bindings/qt/wayland_present.h"

#include <fcntl.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace halvick::qt::wayland {

// Qt's display, with the compositor's shared memory (wl_shm) bound through a registry on a
// queue of the binding's own. One for the process, while any window or buffer needs it.
struct DirectSurface::Connection {
  wl_display* display = nullptr;  // Qt's
  wl_event_queue* queue = nullptr;
  wl_display* wrapper = nullptr;  // the display's proxy on that queue
  wl_shm* shm = nullptr;
  std::vector<std::weak_ptr<Buffer>> buffers;

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (shm) wl_shm_destroy(shm);
    if (wrapper) wl_proxy_wrapper_destroy(wrapper);
    if (queue) wl_event_queue_destroy(queue);
    if (display) wl_display_flush(display);
  }
  // Drops what arrived on the binding's queue (the buffers' releases), so nothing piles up.
  void DropEvents() const { wl_display_dispatch_queue_pending(display, queue); }
};

// One image's pixels: a memfd mapped here and a wl_buffer over the same memory in the
// compositor.
struct DirectSurface::Buffer {
  std::shared_ptr<Connection> connection;
  void* pixels = MAP_FAILED;
  std::size_t bytes = 0;
  wl_buffer* buffer = nullptr;
  QSize size;
  std::ptrdiff_t stride = 0;

  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() {
    if (buffer) {
      wl_buffer_destroy(buffer);
      wl_display_flush(connection->display);
    }
    if (pixels != MAP_FAILED) munmap(pixels, bytes);
  }
};

namespace {

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  auto* shm = static_cast<wl_shm**>(data);
  if (!*shm && std::strcmp(interface, wl_shm_interface.name) == 0) {
    *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}
void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistry{Global, GlobalRemoved};

// The one connection while it lasts.
std::weak_ptr<void> sharedConnection;

}  // namespace

int QtConnectionDescriptor() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return -1;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = native
                      ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                      : nullptr;
  return display ? wl_display_get_fd(display) : -1;
}

std::unique_ptr<DirectSurface> DirectSurface::Open() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return nullptr;
  auto connection = std::static_pointer_cast<Connection>(sharedConnection.lock());
  if (!connection) {
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (!display) return nullptr;
    connection = std::make_shared<Connection>();
    connection->display = display;
    connection->queue = wl_display_create_queue(display);
    connection->wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (!connection->queue || !connection->wrapper) return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(connection->wrapper), connection->queue);
    wl_registry* registry = wl_display_get_registry(connection->wrapper);
    if (!registry) return nullptr;
    wl_registry_add_listener(registry, &kRegistry, &connection->shm);
    const int done = wl_display_roundtrip_queue(display, connection->queue);
    // Bound or not, the registry's later news (outputs that come and go) is not needed.
    wl_registry_destroy(registry);
    if (done < 0 || !connection->shm) return nullptr;
    sharedConnection = connection;
  }
  return std::unique_ptr<DirectSurface>(new DirectSurface(std::move(connection)));
}

DirectSurface::DirectSurface(std::shared_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

DirectSurface::~DirectSurface() = default;

DirectSurface::Allocator DirectSurface::SharedPixels() const {
  return [connection = connection_](int width, int height) -> std::optional<PixelMemory> {
    std::shared_ptr<Buffer> buffer = NewBuffer(connection, width, height);
    if (!buffer) return std::nullopt;
    auto* pixels = static_cast<std::uint32_t*>(buffer->pixels);
    const std::ptrdiff_t stride = buffer->stride;
    return PixelMemory{pixels, stride, std::move(buffer)};
  };
}

std::shared_ptr<DirectSurface::Buffer> DirectSurface::NewBuffer(
    const std::shared_ptr<Connection>& connection, int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  const std::size_t stride = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  if (bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
  const int fd = memfd_create("halvick-maze-image", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  auto buffer = std::make_shared<Buffer>();
  buffer->connection = connection;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    // The compositor maps it too: it may trust that it never shrinks under its reads.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    buffer->pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (buffer->pixels == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  buffer->bytes = bytes;
  buffer->size = QSize(width, height);
  buffer->stride = static_cast<std::ptrdiff_t>(stride);
  // The pool is needed only to make the buffer, which keeps the memory in the compositor.
  wl_shm_pool* pool = wl_shm_create_pool(connection->shm, fd, static_cast<std::int32_t>(bytes));
  close(fd);
  if (!pool) return nullptr;
  buffer->buffer = wl_shm_pool_create_buffer(
      pool, 0, width, height, static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  if (!buffer->buffer) return nullptr;
  std::erase_if(connection->buffers, [](const std::weak_ptr<Buffer>& b) { return b.expired(); });
  connection->buffers.push_back(buffer);
  return buffer;
}

std::shared_ptr<DirectSurface::Buffer> DirectSurface::BufferOf(const QImage& image,
                                                               const QRect& rect) {
  for (const std::weak_ptr<Buffer>& held : connection_->buffers) {
    std::shared_ptr<Buffer> buffer = held.lock();
    if (buffer && buffer->pixels == image.constBits() && buffer->size == image.size() &&
        buffer->stride == image.bytesPerLine()) {
      return buffer;
    }
  }
  // The image's 0xFFRRGGBB words are XRGB8888 pixels: the rectangle's rows are copied, all
  // of them into a new copy or one that was not shown last.
  if (!copy_ || copy_->size != image.size()) {
    copy_ = NewBuffer(connection_, image.width(), image.height());
    if (!copy_) return nullptr;
  }
  if (copy_ != attached_) whole_ = true;
  const QRect area = whole_ ? image.rect() : rect;
  const auto rowBytes = static_cast<std::size_t>(area.width()) * sizeof(std::uint32_t);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    std::memcpy(static_cast<char*>(copy_->pixels) + y * copy_->stride + area.left() * 4,
                image.constScanLine(y) + area.left() * 4, rowBytes);
  }
  return copy_;
}

void DirectSurface::Put(QWindow* window, const QImage& image, const QRect& rect) {
  connection_->DropEvents();
  if (!window || !window->handle()) {
    whole_ = true;
    return;
  }
  auto* surface = static_cast<wl_surface*>(
      QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
  // Not yet configured, or hidden: nothing may be attached yet.
  if (!surface || !window->isExposed()) {
    whole_ = true;
    return;
  }
  // The scale of the window's output, as Qt sets it for its own buffers: the image has the
  // output's device pixels. Read from the output, which Qt updates as soon as the compositor
  // tells it, before it tells the window.
  const QPlatformScreen* output = window->screen() ? window->screen()->handle() : nullptr;
  const double outputScale =
      output ? output->devicePixelRatio() : window->handle()->devicePixelRatio();
  int scale = std::max(1, static_cast<int>(std::lround(outputScale)));
  if (image.width() % scale != 0 || image.height() % scale != 0) scale = 1;
  if (surface != surface_ || scale != scale_) whole_ = true;
  QRect area = rect & image.rect();
  if (area.isEmpty() && !whole_) return;
  std::shared_ptr<Buffer> buffer = BufferOf(image, area);
  if (!buffer) return;
  if (buffer != attached_) whole_ = true;
  if (whole_) area = image.rect();
  const auto version = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface));
  if (version >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
    wl_surface_set_buffer_scale(surface, scale);
  }
  wl_surface_attach(surface, buffer->buffer, 0, 0);
  if (version >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    wl_surface_damage_buffer(surface, area.x(), area.y(), area.width(), area.height());
  } else {
    // In the surface's coordinates, rounded outward.
    const int left = area.left() / scale, top = area.top() / scale;
    const int right = (area.right() + scale) / scale, bottom = (area.bottom() + scale) / scale;
    wl_surface_damage(surface, left, top, right - left, bottom - top);
  }
  wl_surface_commit(surface);
  wl_display_flush(connection_->display);
  // The buffer committed before this one may go now.
  attached_ = std::move(buffer);
  surface_ = surface;
  scale_ = scale;
  whole_ = false;
}

}  // namespace halvick::qt::wayland
