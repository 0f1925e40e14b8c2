#pragma once

#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <map>
#include <string>
#include <string_view>

#include "dialogs/dialog_services.h"
#include "dialogs/about_box.h"
#include "dialogs/configuration.h"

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
// showing the state of the core's ConfigurationDialog after every handler.
class ConfigurationWidget : public QDialog, public ConfigurationWindow {
 public:
  ConfigurationWidget(ConfigurationDialog& logic, AboutBox& about);

  // Runs Form_Load and shows the controls' state; then the binding shows the dialog.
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
  // Runs a handler of the logic, then shows the controls' state.
  template <typename Handler>
  void Run(Handler handler);
  void ShowControls();
  // A click on the control named control, then the controls' state.
  void Click(std::string_view control);

  ConfigurationDialog& logic_;
  AboutBox& about_;
  std::map<std::string, QWidget*, std::less<>> controls_;
  std::map<QObject*, std::string_view> textBoxes_;  // each text box's control name
  bool closedByLogic_ = false;
};

// The About box, built from kAboutForm, with the texts of the core's AboutBox.
class AboutWidget : public QDialog, public DialogWindow {
 public:
  AboutWidget(AboutBox& logic, QWidget* parent);
  // Runs Form_Load and shows the texts.
  void Load();
  QWidget* Control(std::string_view name) const;

  void SetTopmost() override;
  void CloseWindow() override;

 protected:
  void reject() override;  // Escape, and the close box
  void accept() override;  // Enter

 private:
  AboutBox& logic_;
  std::map<std::string, QWidget*, std::less<>> controls_;
};

// Turns a caption of the form into Qt's, which reads '&' the same way.
QString Caption(std::string_view text);
// The pixel rectangle of a control of the form.
QRect PixelRect(const ControlSpec& control);
// The font the dialogs are laid out for: 8 points at 96 dots per inch.
QFont DialogFont();

}  // namespace halvick::qt
