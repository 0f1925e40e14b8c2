#pragma once

#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/about_box.h"
#include "dialogs/configuration.h"
#include "dialogs/dialog_presenter.h"
#include "dialogs/dialog_services.h"
#include "dialogs/window_place.h"

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace halvick::qt {

// The program's icon at a size of the icon theme (16, 32, 48, 64, 128, 256 pixels): the
// pictures made from the icon's pixel source at build time, compiled in as a resource.
QPixmap ProgramIcon(int size);
// All of them, for a window.
QIcon ProgramIcons();

// A colour swatch: a sunken box in its colour that is clicked (or given Space) to change it.
class SwatchWidget : public QFrame {
  Q_OBJECT
 public:
  explicit SwatchWidget(QWidget* parent);
  void SetColor(Color color);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Color color_ = 0;
};

// A frame without caption, drawn as the style draws a group box, with its top edge half a
// text line below the widget's top, where a group box's edge runs through its caption.
class FrameWidget : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Where the frame's edges are drawn.
  QRect FrameRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The configuration dialog: widgets built from kConfigurationForm at 15 twips to a pixel,
// each forwarding what the user does to the core's presenter, which shows the state of
// ConfigurationDialog after every handler.
class ConfigurationWidget : public QDialog, public ConfigurationWindow, private ControlSink {
 public:
  ConfigurationWidget(ConfigurationDialog& logic, AboutBox& about);

  // Runs Form_Load, shows the controls' state and places the dialog centred on the monitor
  // with the pointer; then the binding shows it.
  void Load();
  // The widget of a control of the form by its name ("picBG", "Label1(4)").
  QWidget* Control(std::string_view name) const;

  void SetTopmost() override;
  void CloseWindow() override;
  void ShowAboutBox() override;
  std::optional<Color> ChooseColorA(Color initial, std::uint32_t flags) override;
  std::optional<std::string> GetOpenFileNameA(const OpenFileRequest& request) override;

 protected:
  void reject() override;  // Escape
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();

  void SetText(const ControlSpec& control, std::string_view text) override;
  void SetChecked(const ControlSpec& control, bool checked) override;
  void SetColor(const ControlSpec& control, Color color) override;
  void SetItems(const ControlSpec& control, std::span<const std::string> items) override;
  void SetSelection(const ControlSpec& control, std::int32_t index) override;
  void SetEnabled(const ControlSpec& control, bool enabled) override;

  ConfigurationPresenter presenter_;
  AboutBox& about_;
  std::map<std::string, QWidget*, std::less<>> controls_;
  std::map<QObject*, std::string_view> textBoxes_;  // each text box's control name
  bool closedByLogic_ = false;
};

// The About box, built from kAboutForm, with the texts of the core's AboutBox.
class AboutWidget : public QDialog, public DialogWindow, private ControlSink {
 public:
  AboutWidget(AboutBox& logic, QWidget* parent);
  // Runs Form_Load, shows the texts and places the box centred over its parent, whole on the
  // parent's monitor.
  void Load();
  QWidget* Control(std::string_view name) const;

  void SetTopmost() override;
  void CloseWindow() override;

 protected:
  void reject() override;  // Escape, and the close box
  void accept() override;  // Enter

 private:
  void SetText(const ControlSpec& control, std::string_view text) override;

  AboutBox& logic_;
  std::map<std::string, QWidget*, std::less<>> controls_;
};

// The work areas of the desktop's screens (QScreen::availableGeometry), the primary first.
std::vector<ScreenRect> WorkAreas();

// Turns a caption of the form into Qt's, which reads '&' the same way.
QString Caption(std::string_view text);
// The pixel rectangle of a control of the form.
QRect PixelRect(const ControlSpec& control);
// The font the dialogs are laid out for: 8 points at 96 dots per inch.
QFont DialogFont();

}  // namespace halvick::qt
