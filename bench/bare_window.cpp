// The reference for the saver's start and memory: a bare Qt program that shows one frameless
// window over the primary screen (full screen on Wayland), as the saver's is shown, and
// paints it in one colour through Qt (its backing store), then waits. A benchmark, not a test.
//
// Usage: bare_window   (runs until killed; DISPLAY names the display)

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter(this).fillRect(event->rect(), QColor(0x20, 0x40, 0x80));
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The saver's own event dispatcher.
  if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  BareWindow window;
  window.setAttribute(Qt::WA_OpaquePaintEvent);
  window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  window.setGeometry(app.primaryScreen()->geometry());
  // A Wayland client cannot place its window: it asks for the full-screen state, as the
  // saver's windows do.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    window.setWindowState(Qt::WindowFullScreen);
  }
  window.show();
  return QApplication::exec();
}
