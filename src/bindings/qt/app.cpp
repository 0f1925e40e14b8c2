#include "bindings/qt/app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QMessageBox>
#include <QSaveFile>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bindings/qt/command_line.h"
#include "bindings/qt/dialogs.h"
#include "bindings/qt/event_loop.h"
#include "bindings/qt/image_surface.h"
#include "bindings/qt/linux_host.h"
#include "bindings/qt/picture_file.h"
#include "bindings/qt/saver_places.h"
#include "bindings/qt/watcher.h"
#include "bindings/qt/x11.h"
#include "host/program.h"
#include "maze/uniform_random.h"
#include "pacing/paced_yielder.h"
#include "services/posix/context_strands.h"
#include "services/posix/posix_system.h"
#include "services/regfile/registry_file.h"

namespace halvick::qt {

namespace {

constexpr const char* kProgram = "halvick-maze";

// Message boxes: QMessageBox when the program has windows, standard error when it has none.
class QtMessages : public Messages {
 public:
  explicit QtMessages(posix::PosixSystem& system) : system_(system) {}
  void ShowMessage(const std::string& text, const std::string& caption) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
      system_.ShowMessage(text, caption);
      return;
    }
    QString body = QString::fromUtf8(text.c_str());
    body.replace('\r', '\n');
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption.c_str()), body, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
  }
  std::string ProgramName() const override { return system_.ProgramName(); }

 private:
  posix::PosixSystem& system_;
};

// The yield of a still picture: nothing to wait for and no events to deliver.
class NoYield : public Yielder {
 public:
  void PauseYield() override {}
  void StepYield() override {}
  std::uint32_t StepInterval() const override { return 1u << 20; }
};

// SIGTERM through a pipe into the event loop: the handler only writes one byte.
int termPipe[2] = {-1, -1};
volatile std::sig_atomic_t termReceived = 0;

void OnTerm(int) {
  // The code the signal interrupted may be about to read errno, which write can change (a
  // full pipe; no pipe at all while a snapshot is written).
  const int saved = errno;
  termReceived = 1;
  if (termPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const auto written = write(termPipe[1], &byte, 1);
  }
  errno = saved;
}

// Runs onTerm in the event loop when SIGTERM arrives.
std::unique_ptr<QSocketNotifier> WatchTerm(std::function<void()> onTerm) {
  if (pipe2(termPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  struct sigaction action {};
  action.sa_handler = OnTerm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  auto notifier = std::make_unique<QSocketNotifier>(termPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [onTerm = std::move(onTerm)] {
    char bytes[16];
    while (read(termPipe[0], bytes, sizeof bytes) > 0) {
    }
    onTerm();
  });
  return notifier;
}

// Ends by SIGTERM's own default action, so that the parent sees the signal.
[[noreturn]] void DieOfTerm() {
  std::signal(SIGTERM, SIG_DFL);
  std::raise(SIGTERM);
  std::_Exit(128 + SIGTERM);
}

// The user's registry file; in XScreenSaver's window (or the root window) an empty store in
// memory instead, since there the module's options over the defaults are the settings, and
// the file is neither read nor written.
std::unique_ptr<regfile::RegistryFile> SettingsStore(LaunchMode mode) {
  if (mode == LaunchMode::kRoot || mode == LaunchMode::kWindowId) {
    return std::make_unique<regfile::RegistryFile>(regfile::RegistryFile::InMemory{});
  }
  return std::make_unique<regfile::RegistryFile>(regfile::DefaultRegistryPath());
}

struct Platform {
  explicit Platform(const char* argv0, const LaunchOptions& options)
      : system(argv0),
        messages(system),
        registry(SettingsStore(options.Mode)),
        random(options.Seed) {}

  posix::PosixSystem system;
  QtMessages messages;
  std::unique_ptr<regfile::RegistryFile> registry;
  UniformRandom random;
  QtFrameHost frames;
  // Further monitors' mazes run on strands, contexts of this thread with stacks of their own.
  posix::ContextStrands strands;
  PacedYielder yielder{frames, &strands};
  LinuxHost host;

  Services With(Yielder& yields) {
    return {.Registry = *registry,
            .Random = random,
            .Yields = yields,
            .Version = system,
            .MessageBoxes = messages,
            .Instances = host,
            .Cursor = host,
            .Saver = host,
            .Passwords = host,
            .Time = system,
            .Control = host};
  }
};

// The snapshot's file, written to a temporary file beside it and renamed over it once whole
// and flushed to disk. Writes go straight to the system, so that a failure is seen with its
// reason; once SIGTERM has come every write fails, so that the picture is left unfinished
// and nothing takes the name.
class SnapshotFile : public QSaveFile {
 public:
  using QSaveFile::QSaveFile;
  int LastError() const { return lastError_; }

 protected:
  qint64 writeData(const char* data, qint64 length) override {
    if (termReceived) return -1;
    errno = 0;
    const qint64 written = QSaveFile::writeData(data, length);
    if (written != length && errno != 0 && lastError_ == 0) lastError_ = errno;
    return written;
  }

 private:
  int lastError_ = 0;
};

// Writes the image as a PNG file under the name, whole or not at all; false with the reason.
bool WritePng(const QImage& image, const std::string& name, std::string& error) {
  // Renaming over a device, a named pipe or a folder would replace it: only a regular file
  // (or a name not taken) is written.
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = "it is not a regular file";
    return false;
  }
  SnapshotFile file(QFile::decodeName(name.c_str()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    error = file.errorString().toStdString();
    return false;
  }
  QImageWriter writer(&file, "PNG");
  bool written = writer.write(image);
  // The data on the disk before the name moves to it; QSaveFile does not check that itself.
  if (written && ::fdatasync(file.handle()) != 0) {
    error = std::strerror(errno);
    written = false;
  }
  if (termReceived) {
    file.cancelWriting();
    error = "stopped by SIGTERM";
    return false;
  }
  if (!written) {
    if (error.empty()) {
      error = file.LastError() != 0                  ? std::strerror(file.LastError())
              : file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                     : writer.errorString().toStdString();
    }
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    error = file.errorString().toStdString();
    return false;
  }
  return true;
}

int Snapshot(int argc, char** argv, const LaunchOptions& options) {
  QCoreApplication app(argc, argv);
  Platform platform(argv[0], options);
  NoYield yields;
  Program program(platform.With(yields));
  program.InitSettings();
  ApplyOverrides(options.Overrides, program.SettingsRecord());
  // No events to handle: a picture read is waited for until it ends or its time limit has
  // passed, and SIGTERM ends the program at once until the file is written.
  ImageSurface surface;
  surface.Resize(options.SnapshotWidth, options.SnapshotHeight, options.SnapshotScale);
  surface.SetPaintHandler([&] { program.Engine().DrawMaze(surface); });
  program.Engine().SetScreenPixels(static_cast<std::int16_t>(options.SnapshotWidth),
                                   static_cast<std::int16_t>(options.SnapshotHeight));
  program.Engine().RunOnce(surface);

  // While the file is written SIGTERM only stops the writing, so that its temporary file is
  // removed before the program ends by the signal. Writes blocked in the system are cut short.
  struct sigaction action {};
  action.sa_handler = OnTerm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  std::string error;
  const bool written = WritePng(surface.Image(), options.SnapshotFile, error);
  if (termReceived && !written) DieOfTerm();
  if (!written) {
    std::cerr << kProgram << ": cannot write " << PrintableName(options.SnapshotFile) << ": "
              << error << "\n";
    return 1;
  }
  std::cout << "Wrote " << options.SnapshotFile << " (" << surface.Image().width() << "x"
            << surface.Image().height() << ")\n";
  return 0;
}

// The saver, wired once for every place it shows in: the surface's handlers (the paint
// handler; a refresh that lets input in and stops drawing once the program has ended or a
// resize asks for a new maze; a picture read waited for in the event loop), the present, the
// cursor, the end, SIGTERM, the load with the options over the settings, the windows shown,
// the run, and the exit. Returns only through the exit.
[[noreturn]] void RunSaver(Platform& platform, Program& program, const LaunchOptions& options,
                           ImageSurface& surface, SaverPlace& place) {
  SaverWindow& saver = program.Saver();
  surface.SetPaintHandler([&] { saver.Form_Paint(); });
  surface.SetRefreshPoll(
      [&] { return platform.yielder.PumpInput() && !program.Engine().Interrupted(); });
  // A picture is read on a thread of its own while the saver waits in its event loop, so
  // that a key, a click, SIGTERM or the window's end are handled however long the read
  // takes; the end or a resize gives up the wait.
  surface.Pictures().SetWait([&](std::chrono::milliseconds most) {
    return platform.yielder.Wait(most) && !program.Engine().Interrupted();
  });
  platform.frames.SetPresenter([&] { place.Present(); }, [&] { return surface.HasDirty(); },
                               [&] { return place.Frame(); });
  platform.host.SetCursorHandler([&](bool hidden) { place.SetCursorHidden(hidden); });
  platform.host.SetEndHandler([&] { place.Hide(); });
  const auto term = WatchTerm([&] { saver.RequestClose(); });

  saver.Form_Load(surface);
  ApplyOverrides(options.Overrides, program.SettingsRecord());
  place.Arrange(program.SettingsRecord().Monitors);
  place.Show();
  saver.Form_Activate();
  // The run is over and nothing is left to write. The windows were hidden when it ended;
  // one pass of the event loop sends that to the display server, which would otherwise
  // learn it only once the process has gone. Freeing the backing image and the grids piece
  // by piece (hundreds of MiB at 3840 x 2160, hall width 1) would take tens of milliseconds;
  // the system takes it all back at once.
  QCoreApplication::processEvents();
  if (termReceived) DieOfTerm();
  std::fflush(nullptr);
  std::_Exit(place.Status());
}

// The saver in a window of another program: XScreenSaver's, or the root window.
int InForeignWindow(int argc, char** argv, const LaunchOptions& options) {
  QCoreApplication app(argc, argv);
  std::uint64_t id = options.WindowId;
  const char* given =
      options.Mode == LaunchMode::kRoot ? std::getenv("XSCREENSAVER_WINDOW") : nullptr;
  if (given) {
    // XScreenSaver names its window; anything else there is a mistake, not the root window.
    const auto fromEnvironment = ParseWindowId(given);
    if (!fromEnvironment) {
      std::cerr << kProgram << ": XSCREENSAVER_WINDOW is not a window id: \""
                << PrintableName(given) << "\"\n";
      return 1;
    }
    id = *fromEnvironment;
  } else if (options.Mode == LaunchMode::kRoot) {
    id = x11::RootWindowId();
  }
  std::string error;
  auto window = x11::DirectWindow::Open(id, error);
  if (!window) {
    std::cerr << kProgram << ": window 0x" << std::hex << id << std::dec
              << (given ? " (from XSCREENSAVER_WINDOW)" : "") << ": " << error << "\n";
    return 1;
  }
  Platform platform(argv[0], options);
  Program program(platform.With(platform.yielder));
  ImageSurface surface;
  ForeignPlace place(std::move(window), surface, program.Saver());
  RunSaver(platform, program, options, surface, place);
}

// The saver on the screens of this display: full screen (a maze on each monitor, or as the
// monitor setting says), or in a window of its own.
int OnScreen(QApplication& app, Platform& platform, Program& program, const LaunchOptions& options,
             ScreenMode mode) {
  ImageSurface surface;
  ScreenPlace place(app, surface, program, platform.yielder, mode);
  RunSaver(platform, program, options, surface, place);
}

}  // namespace

int RunProgram(int argc, char** argv) {
  // Qt's own event dispatcher wakes for a timer at a fraction of the GLib one's cost, and the
  // saver wakes up to twenty times a second while it animates.
  if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  const LaunchOptions options = ParseCommandLine(args);
  if (options.Mode != LaunchMode::kError) {
    for (const std::string& warning : options.Warnings)
      std::cerr << kProgram << ": " << warning << "\n";
  }
  switch (options.Mode) {
    case LaunchMode::kHelp:
      std::cout << UsageText(kProgram);
      return 0;
    case LaunchMode::kError:
      std::cerr << kProgram << ": " << options.Error << "\nTry '" << kProgram
                << " --help' for the options.\n";
      return 1;
    case LaunchMode::kSnapshot:
      return Snapshot(argc, argv, options);
    case LaunchMode::kWatch:
      return RunWatcher(argc, argv, options);
    case LaunchMode::kRoot:
    case LaunchMode::kWindowId:
      return InForeignWindow(argc, argv, options);
    case LaunchMode::kWindow: {
      QApplication app(argc, argv);
      Platform platform(argv[0], options);
      Program program(platform.With(platform.yielder));
      return OnScreen(app, platform, program, options, kOwnWindow);
    }
    case LaunchMode::kSwitch:
      break;
  }

  Platform platform(argv[0], options);
  Program program(platform.With(platform.yielder));
  const StartMode mode = program.Main(options.SwitchText);
  if (mode != StartMode::kConfigure && mode != StartMode::kSaver) return 0;
  QApplication app(argc, argv);
  if (mode == StartMode::kSaver) return OnScreen(app, platform, program, options, kFullScreen);

  ConfigurationWidget dialog(program.Configuration(), program.About());
  platform.host.SetEndHandler([] { QCoreApplication::exit(0); });
  dialog.Load();
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  return QApplication::exec();
}

}  // namespace halvick::qt
