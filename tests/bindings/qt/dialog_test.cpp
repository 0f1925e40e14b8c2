// The settings dialog and the About box as real widgets on the offscreen platform, over the
// core's dialog logic and the real registry file in a fresh folder (test_registry.h).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "files.h"
#include "bindings/qt/dialogs.h"
#include "program_fixture.h"
#include "settings/persistence.h"

namespace halvick::qt {
namespace {

using test::ReadFileBytes;
using test::ReadValues;
using test::StoreText;

// Delivers events until the condition holds; a guard of some seconds against a hang, no
// measure of time. Access keys press their buttons through a short animation.
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000 && !condition(); ++i) QTest::qWait(5);
  return condition();
}

// Runs action once the next modal window is up (a system dialog or the About box). Should
// the window still be open half a second later, the action runs again; after ten seconds the
// window is rejected and the test fails, rather than hang in the window's own loop.
void WhenModal(std::function<void(QWidget*)> action) {
  // A child of the application, so that a timer still running when a test ends goes with it.
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(10);
  struct State {
    bool Acted = false;
    QPointer<QWidget> Modal;
    int Ticks = 0;
  };
  auto state = std::make_shared<State>();
  QObject::connect(timer, &QTimer::timeout, [timer, state, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!state->Acted) {
      if (!modal) return;
      state->Acted = true;
      state->Modal = modal;
      action(modal);
      return;
    }
    if (!state->Modal || !state->Modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      return;
    }
    if (++state->Ticks % 50 == 0 && modal == state->Modal) action(modal);
    if (state->Ticks > 1000) {
      ADD_FAILURE() << "a modal window did not close";
      if (auto* dialog = qobject_cast<QDialog*>(state->Modal.data())) dialog->reject();
    }
  });
  timer->start();
}

// Types the path into the file dialog's name box and accepts it, as a user does: the
// dialog's list fills in from another thread, so selecting in it may find nothing yet.
void ChooseFile(QFileDialog& files, const std::filesystem::path& path) {
  auto* name = files.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_TRUE(name);
  name->setText(QString::fromStdString(path.string()));
  static_cast<QDialog&>(files).accept();
}

class DialogTest : public ::testing::Test, protected test::ProgramFixture {
 protected:
  void Store(const std::string& name, const std::string& text) {
    StoreText(store, kHkeyCurrentUser, std::string(kSettingsKey), name, text);
  }
  std::filesystem::path RegistryPath() const { return store.File(); }
  void Open() {
    dialog = std::make_unique<ConfigurationWidget>(program.Configuration(), program.About());
    dialog->Load();
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  template <typename T>
  T* Widget(std::string_view name) {
    auto* widget = qobject_cast<T*>(dialog->Control(name));
    EXPECT_TRUE(widget) << name;
    return widget;
  }
  QString Text(std::string_view box) { return Widget<QLineEdit>(box)->text(); }
  void Click(std::string_view button) {
    QTest::mouseClick(dialog->Control(button), Qt::LeftButton);
  }

  std::unique_ptr<ConfigurationWidget> dialog;
};

TEST_F(DialogTest, ShowsTheLoadedValuesAndStates) {
  Store("RandomColors", "False");
  Store("WallColor", "255");
  Store("MinHallWidth", "8");
  Store("SolutionDelay", "0");
  Store("Image0", "/pics/a.bmp");
  Store("Image1", "/pics/b.bmp");
  Open();
  EXPECT_EQ(dialog->windowTitle(), "HalvickMaze Screen Saver Setup");
  EXPECT_FALSE(Widget<QRadioButton>("RandomColors")->isChecked());
  EXPECT_TRUE(Widget<QRadioButton>("StaticColors")->isChecked());
  for (const char* swatch : {"picBG", "picWall", "picAhead", "picBack"}) {
    EXPECT_TRUE(dialog->Control(swatch)->isEnabled()) << swatch;
  }
  EXPECT_EQ(dialog->Control("picWall")->grab().toImage().pixel(10, 8), qRgb(255, 0, 0));
  EXPECT_EQ(Text("MinWidth"), "8");
  EXPECT_EQ(Text("MaxWidth"), "30");
  EXPECT_EQ(Text("txtDelay"), "0");
  auto* list = Widget<QListWidget>("imgList");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "/pics/b.bmp");
  EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);

  // Random Colors disables the swatches; Static Colors' access key enables them again.
  Click("RandomColors");
  EXPECT_FALSE(dialog->Control("picBG")->isEnabled());
  EXPECT_TRUE(Widget<QRadioButton>("RandomColors")->isChecked());
  QTest::keyClick(dialog.get(), Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return dialog->Control("picBG")->isEnabled(); }));
}

TEST_F(DialogTest, WidgetsSitAtThePlacesOfTheTable) {
  Open();
  for (const ControlSpec& control : kConfigurationForm.Controls) {
    SCOPED_TRACE(std::string(control.Name));
    QWidget* widget = dialog->Control(control.Name);
    ASSERT_TRUE(widget);
    const QRect table = PixelRect(control);
    const QRect placed = widget->geometry();
    const QWidget* parent =
        control.Container.empty() ? dialog.get() : dialog->Control(control.Container);
    EXPECT_EQ(widget->parentWidget(), parent);
    // Controls only grow downward and move down, for the style's needs (see below).
    EXPECT_GE(placed.top(), table.top());
    EXPECT_GE(placed.height(), table.height());
    // A caption too wide for the font grows away from the edge it is aligned to; a number
    // box grows to the right, and the list beside two of them gives way, keeping its right
    // edge, its label moving with it.
    if (control.Kind == ControlKind::kLabel || control.Kind == ControlKind::kOptionButton ||
        control.Kind == ControlKind::kCheckBox) {
      EXPECT_EQ(control.Align == TextAlign::kRight ? placed.right() : placed.left(),
                control.Align == TextAlign::kRight ? table.right() : placed.left());
      EXPECT_LE(widget->sizeHint().width(), placed.width());
    } else if (control.Kind == ControlKind::kTextBox) {
      EXPECT_EQ(placed.left(), table.left());
      EXPECT_GE(placed.width(), table.width());
    } else if (control.Name == "imgList") {
      EXPECT_GE(placed.left(), table.left());
      EXPECT_EQ(placed.right(), table.right());
    } else {
      EXPECT_EQ(placed.left(), table.left());
      EXPECT_EQ(placed.width(), table.width());
    }
  }
  EXPECT_EQ(dialog->width(), 356);
  EXPECT_GE(dialog->height(), 306);
  // Labels pass the focus to the control they name; Tab follows the table, past the disabled
  // swatches and the option that is not selected.
  EXPECT_EQ(Widget<QLabel>("Label1(4)")->buddy(), dialog->Control("MinWidth"));
  EXPECT_TRUE(Widget<QPushButton>("cmdOK")->isDefault());
  std::vector<std::string> order;
  for (int i = 0; i < 14; ++i) {
    order.push_back(QApplication::focusWidget()->objectName().toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"RandomColors", "MinWidth", "MaxWidth", "txtDelay",
                                             "imgList", "btnAdd", "btnRemove", "cmdAbout", "cmdOK",
                                             "CmdCancel", "EveryMonitor", "KeepColorsVisible",
                                             "IdleMinutes", "RandomColors"}));
}

TEST_F(DialogTest, LostFocusRulesRunOnRealFocusChanges) {
  Open();
  QLineEdit* min = Widget<QLineEdit>("MinWidth");
  min->setFocus(Qt::OtherFocusReason);
  min->selectAll();
  QTest::keyClicks(min, "35");
  EXPECT_EQ(Text("MaxWidth"), "30");  // nothing happens while typing
  QTest::keyClick(min, Qt::Key_Tab);
  EXPECT_TRUE(dialog->Control("MaxWidth")->hasFocus());
  EXPECT_EQ(Text("MaxWidth"), "35");

  QLineEdit* max = Widget<QLineEdit>("MaxWidth");
  max->selectAll();
  QTest::keyClicks(max, "45");
  QTest::mouseClick(Widget<QLineEdit>("txtDelay"), Qt::LeftButton);
  EXPECT_EQ(Text("MaxWidth"), "40");

  QLineEdit* delay = Widget<QLineEdit>("txtDelay");
  delay->selectAll();
  QTest::keyClicks(delay, "abc");
  QTest::keyClick(dialog.get(), Qt::Key_N, Qt::AltModifier);  // the label's access key
  EXPECT_TRUE(min->hasFocus());
  EXPECT_EQ(Text("txtDelay"), "150");
}

TEST_F(DialogTest, AddOpensTheRealFileDialog) {
  const std::filesystem::path picture = folder.Path() / "Maze Picture.bmp";
  std::ofstream(picture) << "BM";
  Open();
  QStringList filters;
  WhenModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_TRUE(files);
    filters = files->nameFilters();
    EXPECT_EQ(files->selectedNameFilter(), "BMP Files (*.bmp)");
    ChooseFile(*files, picture);
  });
  QTest::keyClick(dialog.get(), Qt::Key_A, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return !filters.isEmpty(); }));
  EXPECT_EQ(filters.front(), "BMP Files (*.bmp)");
  auto* list = Widget<QListWidget>("imgList");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text().toStdString(), picture.string());

  // The same file again adds nothing; a cancelled dialog adds nothing.
  WhenModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_TRUE(files);
    ChooseFile(*files, picture);
  });
  Click("btnAdd");
  WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  Click("btnAdd");
  EXPECT_EQ(list->count(), 1);

  list->setCurrentRow(0);
  Click("btnRemove");
  EXPECT_EQ(list->count(), 0);
}

// The list makes its first entry current when the focus comes to it, but selects nothing:
// Remove then removes nothing, and removes only an entry the user selected.
TEST_F(DialogTest, RemoveTakesOnlyTheSelectedPicture) {
  Store("Image0", "/pics/a.bmp");
  Store("Image1", "/pics/b.bmp");
  Open();
  auto* list = Widget<QListWidget>("imgList");
  auto* delay = dialog->Control("txtDelay");
  delay->setFocus(Qt::TabFocusReason);
  QTest::keyClick(delay, Qt::Key_Tab);
  ASSERT_TRUE(list->hasFocus());
  Click("btnRemove");
  EXPECT_EQ(list->count(), 2);

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(1)).center());
  Click("btnRemove");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text().toStdString(), "/pics/a.bmp");
  Click("btnRemove");
  EXPECT_EQ(list->count(), 1);
}

TEST_F(DialogTest, SwatchesOpenTheColourDialogAtTheirColour) {
  Store("RandomColors", "False");
  Store("WallColor", NumberText(std::int32_t{RgbColor(10, 20, 30)}));
  Open();
  QColor initial;
  WhenModal([&](QWidget* modal) {
    auto* colors = qobject_cast<QColorDialog*>(modal);
    ASSERT_TRUE(colors);
    initial = colors->currentColor();
    colors->setCurrentColor(QColor(1, 2, 3));
    colors->accept();
  });
  Click("picWall");
  ASSERT_TRUE(WaitFor([&] { return initial.isValid(); }));
  EXPECT_EQ(initial, QColor(10, 20, 30));
  // Cancelled: the colour stays.
  WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  QTest::keyClick(dialog->Control("picWall"), Qt::Key_Space);
  EXPECT_EQ(dialog->Control("picWall")->grab().toImage().pixel(10, 8), qRgb(1, 2, 3));
  Click("cmdOK");
  EXPECT_EQ(program.SettingsRecord().WallColor, RgbColor(1, 2, 3));
}

TEST_F(DialogTest, OkWritesEveryValueInItsOrderAndEnds) {
  Open();
  Widget<QListWidget>("imgList");
  QLineEdit* delay = Widget<QLineEdit>("txtDelay");
  delay->setFocus(Qt::OtherFocusReason);
  delay->selectAll();
  QTest::keyClicks(delay, "-20");
  QTest::keyClick(delay, Qt::Key_Return);  // Enter presses OK
  EXPECT_EQ(host.EndCalls, 1);
  EXPECT_FALSE(dialog->isVisible());
  std::vector<std::string> names;
  for (const auto& value : ReadValues(store, kHkeyCurrentUser, std::string(kSettingsKey))) {
    names.push_back(value.Name);
    if (value.Name == "SolutionDelay") {
      EXPECT_EQ(value.Data, std::string("-20") + '\0');
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"RandomColors", "BackgroundColor", "WallColor",
                                             "AheadColor", "BacktrackColor", "MinHallWidth",
                                             "SolutionDelay", "MaxHallWidth"}));
}

// The monitors, the visible random colours and the idle wait, by mouse and access key, saved
// by OK; the check box takes clicks only under random colours.
TEST_F(DialogTest, TheMonitorsVisibleColoursAndIdleWaitAreEditedAndSaved) {
  Store("Monitors", "Primary");
  Store("KeepColorsVisible", "False");
  Store("IdleMinutes", "25");
  Open();
  EXPECT_TRUE(Widget<QRadioButton>("PrimaryMonitor")->isChecked());
  EXPECT_FALSE(Widget<QRadioButton>("EveryMonitor")->isChecked());
  auto* keep = Widget<QCheckBox>("KeepColorsVisible");
  EXPECT_FALSE(keep->isChecked());
  EXPECT_TRUE(keep->isEnabled());
  EXPECT_EQ(Text("IdleMinutes"), "25");

  QTest::keyClick(dialog.get(), Qt::Key_L, Qt::AltModifier);  // "One maze across a&ll"
  EXPECT_TRUE(WaitFor([&] { return Widget<QRadioButton>("AcrossMonitors")->isChecked(); }));
  Click("KeepColorsVisible");
  EXPECT_TRUE(keep->isChecked());
  Click("StaticColors");
  EXPECT_FALSE(keep->isEnabled());
  Click("RandomColors");
  QTest::keyClick(dialog.get(), Qt::Key_T, Qt::AltModifier);  // "Wai&t:"
  QLineEdit* wait = Widget<QLineEdit>("IdleMinutes");
  ASSERT_TRUE(wait->hasFocus());
  wait->selectAll();
  QTest::keyClicks(wait, "0");
  QTest::keyClick(wait, Qt::Key_Tab);
  EXPECT_EQ(Text("IdleMinutes"), "1");
  wait->setFocus(Qt::OtherFocusReason);
  wait->selectAll();
  QTest::keyClicks(wait, "45");
  Click("cmdOK");
  ASSERT_EQ(host.EndCalls, 1);
  std::map<std::string, std::string> stored;
  for (const auto& value : ReadValues(store, kHkeyCurrentUser, std::string(kSettingsKey))) {
    stored[value.Name] = value.Data;
  }
  EXPECT_EQ(stored["Monitors"], std::string("Across") + '\0');
  EXPECT_EQ(stored["IdleMinutes"], std::string("45") + '\0');
  EXPECT_EQ(stored.count("KeepColorsVisible"), 0u);  // back at its default
}

TEST(ConfigurationWidget, CancelEscapeAndTheCloseBoxWriteNothing) {
  const std::pair<const char*, std::function<void(ConfigurationWidget&)>> ways[] = {
      {"Cancel",
       [](ConfigurationWidget& d) { QTest::mouseClick(d.Control("CmdCancel"), Qt::LeftButton); }},
      {"Escape", [](ConfigurationWidget& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](ConfigurationWidget& d) { d.close(); }},
  };
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    test::ProgramFixture fixture;
    const auto path = fixture.store.File();
    StoreText(fixture.store, kHkeyCurrentUser, std::string(kSettingsKey), "MinHallWidth", "9");
    ConfigurationWidget dialog(fixture.program.Configuration(), fixture.program.About());
    dialog.Load();
    dialog.show();
    const std::string before = ReadFileBytes(path);
    auto* min = qobject_cast<QLineEdit*>(dialog.Control("MinWidth"));
    min->selectAll();
    QTest::keyClicks(min, "12");
    way(dialog);
    EXPECT_EQ(fixture.host.EndCalls, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ReadFileBytes(path), before);
  }
}

TEST_F(DialogTest, AFailedSaveKeepsTheDialogOpen) {
  Open();
  registry.OnSet = [](const char* name) -> std::optional<RegResult> {
    if (std::string_view(name) == "WallColor") return kRegAccessDenied;
    return std::nullopt;
  };
  Click("cmdOK");
  EXPECT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(host.EndCalls, 0);
  EXPECT_TRUE(dialog->isVisible());
  registry.OnSet = nullptr;
  Click("cmdOK");
  EXPECT_EQ(host.EndCalls, 1);
}

TEST_F(DialogTest, AboutBoxShowsItsTextsAndClosesOnEnterOrEscape) {
  Open();
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    std::map<std::string, QString> texts;
    QString caption;
    QRect okPlace;
    bool closed = false;
    WhenModal([&](QWidget* modal) {
      auto* box = dynamic_cast<AboutWidget*>(modal);
      ASSERT_TRUE(box);
      caption = box->windowTitle();
      for (const char* name : {"lblTitle", "lblVersion", "lblDescription"}) {
        texts[name] = qobject_cast<QLabel*>(box->Control(name))->text();
      }
      okPlace = box->Control("cmdOK")->geometry();
      QTest::keyClick(box, key);
      closed = !box->isVisible();
    });
    Click("cmdAbout");
    EXPECT_TRUE(closed);
    EXPECT_EQ(caption, "About Halvick Maze Screen Saver");
    EXPECT_EQ(texts["lblTitle"], "Halvick Maze Screen Saver");
    EXPECT_EQ(texts["lblVersion"], "Version 0.0.123");
    EXPECT_EQ(texts["lblDescription"],
              "If you like this screen saver, send a T-shirt (size XL) to:");
    const QRect table = PixelRect(*kAboutForm.Find("cmdOK"));
    EXPECT_EQ(okPlace.left(), table.left());
    EXPECT_GE(okPlace.top(), table.top());
  }
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(host.EndCalls, 0);
}

// The rectangle a control's text takes, as its style lays it out, in the form's coordinates;
// empty for a control without text.
QRect TextRect(const QWidget* form, QWidget* widget) {
  QRect local;
  const QFontMetrics metrics = widget->fontMetrics();
  const auto buttonText = [&](QAbstractButton* button, QStyle::SubElement element, int align) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents = button->style()->subElementRect(element, &option, button);
    return metrics.boundingRect(contents, align | Qt::TextShowMnemonic, button->text());
  };
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text().isEmpty()) return {};
    const int flags = static_cast<int>(label->alignment()) | Qt::TextShowMnemonic |
                      (label->wordWrap() ? Qt::TextWordWrap : 0);
    local = metrics.boundingRect(label->contentsRect(), flags, label->text());
  } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    local = buttonText(radio, QStyle::SE_RadioButtonContents, Qt::AlignLeft | Qt::AlignVCenter);
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    local = buttonText(button, QStyle::SE_PushButtonContents, Qt::AlignCenter);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // Where QLineEdit puts its line: the style's contents, less the text margins and a
    // margin of 2 by 1 pixels, the text centred in its height.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins())
                               .adjusted(2, 1, -2, -1);
    local = QRect(contents.left(), contents.top() + (contents.height() - metrics.height() + 1) / 2,
                  metrics.horizontalAdvance(edit->text()), metrics.height());
  } else {
    return {};
  }
  return local.translated(widget->mapTo(form, QPoint(0, 0)));
}

// What a control draws its edges around, in the form's coordinates: a frame's drawn
// rectangle, a label's text (it draws nothing else); nothing for a borderless container.
QRect Bounds(const QWidget* form, QWidget* widget) {
  if (qobject_cast<QLabel*>(widget)) return TextRect(form, widget);
  const QPoint at = widget->mapTo(form, QPoint(0, 0));
  if (const auto* frame = qobject_cast<const FrameWidget*>(widget)) {
    return frame->FrameRect().translated(at);
  }
  if (widget->metaObject() == &QWidget::staticMetaObject) return {};
  return widget->rect().translated(at);
}

// No control's text is cut by its own edges, a container's or another control's, and text
// boxes, options and buttons are as tall as the style wants them.
void ExpectNoTextCut(const QWidget* form, const FormSpec& table,
                     const std::function<QWidget*(std::string_view)>& control) {
  for (const ControlSpec& spec : table.Controls) {
    QWidget* widget = control(spec.Name);
    if (!widget) continue;
    SCOPED_TRACE(std::string(spec.Name));
    if (spec.Kind == ControlKind::kTextBox || spec.Kind == ControlKind::kOptionButton ||
        spec.Kind == ControlKind::kButton) {
      EXPECT_GE(widget->height(), widget->sizeHint().height());
    }
    const QRect text = TextRect(form, widget);
    if (text.isEmpty()) continue;
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
      const QRect edges =
          up == form ? form->rect() : up->rect().translated(up->mapTo(form, QPoint(0, 0)));
      EXPECT_TRUE(edges.contains(text))
          << "text " << text.x() << "," << text.y() << " " << text.width() << "x" << text.height()
          << " cut by " << up->objectName().toStdString() << " " << edges.x() << "," << edges.y()
          << " " << edges.width() << "x" << edges.height();
      if (up == form) break;
    }
    for (const ControlSpec& other : table.Controls) {
      QWidget* neighbour = control(other.Name);
      if (!neighbour || neighbour == widget || neighbour->isAncestorOf(widget)) continue;
      const QRect edges = Bounds(form, neighbour);
      EXPECT_FALSE(edges.intersects(text))
          << "text " << text.x() << "," << text.y() << " " << text.width() << "x" << text.height()
          << " under " << other.Name << " " << edges.x() << "," << edges.y() << " " << edges.width()
          << "x" << edges.height();
    }
  }
}

// The dialogs under Fusion and under a style that pads more (Debian's Adwaita, dark), each
// kept as a picture beside the test.
TEST_F(DialogTest, NoTextIsCutUnderAnyStyle) {
  const QString original = QApplication::style()->name();
  for (const char* name : {"Fusion", "Adwaita-Dark"}) {
    SCOPED_TRACE(name);
    if (!QStyleFactory::keys().contains(name, Qt::CaseInsensitive)) {
      std::cout << "style " << name << " is not installed\n";
      continue;
    }
    QApplication::setStyle(QStyleFactory::create(name));
    Open();
    dialog->grab().save(QString("dialog-%1.png").arg(name));
    ExpectNoTextCut(dialog.get(), kConfigurationForm,
                    [&](std::string_view control) { return dialog->Control(control); });
    // Every number box shows its widest value whole: its line, with QLineEdit's margin of 2
    // pixels and the cursor, lies within the contents the style leaves it.
    for (const char* box : {"MinWidth", "MaxWidth", "txtDelay", "IdleMinutes"}) {
      SCOPED_TRACE(box);
      QLineEdit* edit = Widget<QLineEdit>(box);
      edit->setText("32767");
      QStyleOptionFrame option;
      option.initFrom(edit);
      const QRect contents = edit->style()
                                 ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                 .marginsRemoved(edit->textMargins());
      EXPECT_LE(edit->fontMetrics().horizontalAdvance("32767") + 2 * 2 + 1, contents.width());
    }
    dialog->grab().save(QString("dialog-%1-numbers.png").arg(name));
    // The two options' circles keep apart, and Static Colors stays above the colour frame:
    // the rows each circle covers in the option's own picture, without the focus frame.
    dialog->Control("imgList")->setFocus();
    std::vector<std::pair<int, int>> circles;
    for (const char* option : {"RandomColors", "StaticColors"}) {
      auto* radio = Widget<QRadioButton>(option);
      QStyleOptionButton style;
      style.initFrom(radio);
      const QRect indicator =
          radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, radio);
      const QImage picture = radio->grab().toImage();
      const QRgb background = radio->palette().color(QPalette::Window).rgb();
      int top = picture.height(), bottom = -1;
      for (int y = 0; y < picture.height(); ++y) {
        for (int x = indicator.left(); x <= indicator.right() && x < picture.width(); ++x) {
          if (picture.pixel(x, y) == background) continue;
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
      const int at = radio->mapTo(dialog.get(), QPoint(0, 0)).y();
      circles.emplace_back(at + top, at + bottom);
    }
    EXPECT_LT(circles[0].second + 1, circles[1].first)
        << "circles on rows " << circles[0].first << "-" << circles[0].second << " and "
        << circles[1].first << "-" << circles[1].second;
    const QRect frame = Bounds(dialog.get(), dialog->Control("Frame1"));
    EXPECT_LT(circles[1].second, frame.top()) << "the frame's top is on row " << frame.top();
    // The monitor options stand evenly apart, whatever grows beside them (each is drawn in
    // the middle of its height).
    std::vector<int> middles;
    for (const char* option : {"EveryMonitor", "PrimaryMonitor", "AcrossMonitors"}) {
      const QWidget* radio = dialog->Control(option);
      middles.push_back(radio->mapTo(dialog.get(), radio->rect().center()).y());
    }
    EXPECT_LE(std::abs((middles[1] - middles[0]) - (middles[2] - middles[1])), 1)
        << "the options' middles on rows " << middles[0] << ", " << middles[1] << " and "
        << middles[2];

    {
      AboutWidget about(program.About(), dialog.get());
      about.Load();
      about.show();
      about.grab().save(QString("about-%1.png").arg(name));
      ExpectNoTextCut(&about, kAboutForm,
                      [&](std::string_view control) { return about.Control(control); });
      about.hide();
    }
    dialog.reset();
  }
  QApplication::setStyle(QStyleFactory::create(original));
}

// Every icon comes from the one pixel source: the Windows .ico (read by Qt's own ICO reader),
// the theme's PNGs, each a whole-number enlargement of one of its pictures with every pixel
// repeated, and the windows' icon, which is the PNGs compiled in.
TEST(ProgramIcon, EveryIconShowsTheSamePixels) {
  const QString folder = HALVICK_ICONS_DIR;
  QImageReader ico(folder + "/halvick-maze.ico");
  std::map<int, QImage> pictures;
  for (int i = 0; i < ico.imageCount() && ico.jumpToImage(i); ++i) {
    pictures[ico.size().width()] = ico.read().convertToFormat(QImage::Format_RGB32);
  }
  ASSERT_EQ(pictures.size(), 2u) << ico.errorString().toStdString();
  ASSERT_TRUE(pictures.count(16) && pictures.count(32));
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const QImage png = QImage(folder + QString("/hicolor/%1x%1/apps/halvick-maze.png").arg(size))
                           .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(png.size(), QSize(size, size));
    const int source = size % 32 == 0 ? 32 : 16;
    EXPECT_EQ(png,
              pictures[source].scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    EXPECT_EQ(ProgramIcon(size).toImage().convertToFormat(QImage::Format_RGB32), png);
    EXPECT_EQ(ProgramIcons().pixmap(size).toImage().convertToFormat(QImage::Format_RGB32), png);
  }
}

}  // namespace
}  // namespace halvick::qt
