/*
 * Builds the settings dialog and the About box as Qt widgets from the control tables of the core,
 * and passes events and state between the widgets and the core's logic. BuildForm creates the
 * widgets, fits font and widths, then grows heights, and returns a map from control name to widget
 * that both dialogs use for lookups. User actions go out by control name to the presenter or the
 * About logic; the answers come back through the sink methods such as SetText. Closing is left to
 * the logic, which calls CloseWindow. Each dialog is constructed first, then loaded, then shown.
 */
#include "bindings/qt/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCursor>
#include <QGuiApplication>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <functional>

#include "bindings/qt/image_surface.h"
#include "dialogs/form_fit.h"

namespace halvick::qt {

namespace {

// The length goes along because a string_view need not end in a zero byte.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string StdText(const QString& text) { return text.toUtf8().toStdString(); }

// Gives null for a name without a widget, which callers must check. The map's std::less<> lets a
// string_view be looked up without making a std::string of it.
QWidget* Find(const std::map<std::string, QWidget*, std::less<>>& widgets, std::string_view name) {
  const auto found = widgets.find(name);
  return found == widgets.end() ? nullptr : found->second;
}

// The height a control needs for its text under the style: a text box, an option or a
// button its size hint's, a label its text's; nothing for the others.
int NeededHeight(const ControlSpec& control, const QWidget* widget) {
  switch (control.Kind) {
    case ControlKind::kTextBox:
    case ControlKind::kOptionButton:
    case ControlKind::kCheckBox:
    case ControlKind::kButton:
      return widget->sizeHint().height();
    case ControlKind::kLabel: {
      // The cast relies on the form's factory making a QLabel for each label control. A wrapped
      // label is measured at its present width, so the final widths must be set before this is
      // called.
      const auto* label = static_cast<const QLabel*>(widget);
      return label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    }
    // Zero asks for no growth. Such a control is still stretched when another control's point of
    // growth lies within its span, as a frame is around its members.
    default:
      return 0;
  }
}

// Where a control's edges go when controls grow downward: every edge below a point of growth
// moves down by its amount, so what lies below a control moves with its bottom, and what
// the table lays side by side stays side by side.
class Growth {
 public:
  // Takes an edge as the table placed it, never one already mapped. With a growth of 4 at 110, the
  // edge 100 stays at 100 and the edge 120 becomes 124.
  int Map(int y) const {
    int mapped = y;
    for (const auto& [point, amount] : points_) mapped += y > point ? amount : 0;
    return mapped;
  }
  // Makes the span from top to bottom at least height high, growing it in its middle.
  void Fit(int top, int bottom, int height) {
    // Growth found earlier counts, so neighbours in one row grow once. For a span from 100 to 120
    // that needs 24, 4 are missing and go in at 110; a second span from 100 to 120 then measures
    // 24 and adds nothing.
    const int missing = height - (Map(bottom) - Map(top));
    if (missing > 0) points_.emplace_back(top + (bottom - top) / 2.0, missing);
  }

 private:
  // Each point in the table's coordinates with the pixels added there. A point may fall on half a
  // pixel: a span from 100 to 121 grows at 110.5.
  std::vector<std::pair<double, int>> points_;
};

// The top of a widget in the form's coordinates.
int FormTop(const QWidget* widget, const QWidget* form) {
  // Each y() counts from the widget's parent, so the offsets are summed up to the form, whose own
  // place on the screen stays out.
  int top = 0;
  for (; widget && widget != form; widget = widget->parentWidget()) top += widget->y();
  return top;
}

// Grows every control lower than its text needs, downward, moving what lies below it and
// the form's own bottom as much.
void GrowToFit(QWidget* form, const FormSpec& table,
               std::map<std::string, QWidget*, std::less<>>& widgets) {
  // All spans are recorded before a widget is moved, since setGeometry below changes the values
  // they are read from.
  struct Span {
    QWidget* Widget;
    int Top, Bottom;  // in the form's coordinates, as the table placed it
    int Needed;
  };
  std::vector<Span> spans;
  for (const ControlSpec& control : table.Controls) {
    QWidget* widget = Find(widgets, control.Name);
    if (!widget) continue;
    const int top = FormTop(widget, form);
    spans.push_back({widget, top, top + widget->height(), NeededHeight(control, widget)});
  }
  // From the top down, so that each span is measured with the growth of those that begin above it.
  // Spans with the same top keep the table's order.
  std::stable_sort(spans.begin(), spans.end(),
                   [](const Span& a, const Span& b) { return a.Top < b.Top; });
  Growth growth;
  for (const Span& span : spans) growth.Fit(span.Top, span.Bottom, span.Needed);
  // A child is placed relative to its parent, so the parent's top from the table is needed too.
  // The form counts as 0.
  std::map<const QWidget*, int> tableTops{{form, 0}};
  for (const Span& span : spans) tableTops[span.Widget] = span.Top;
  for (const Span& span : spans) {
    // Both edges are mapped in the form's coordinates, then the parent's mapped top is taken off.
    // With a growth of 4 at 110, a frame at 100 stays there, while its member at 130 goes to 134
    // and so from 30 to 34 within the frame.
    QRect place = span.Widget->geometry();
    const int parentTop = growth.Map(tableTops[span.Widget->parentWidget()]);
    place.moveTop(growth.Map(span.Top) - parentTop);
    place.setHeight(growth.Map(span.Bottom) - growth.Map(span.Top));
    span.Widget->setGeometry(place);
  }
  // The dialogs have a fixed size, so the taller form needs a new fixed size; a plain resize would
  // be held to the old one.
  const int height = growth.Map(form->height());
  if (height != form->height()) form->setFixedSize(form->width(), height);
}

// The width a number box needs to show kWidestNumber whole in its font: the text, the
// style's frame around the contents, the text margins, QLineEdit's own margin of 2 pixels on
// each side and the cursor.
int NumberBoxWidth(QLineEdit* edit) {
  edit->ensurePolished();  // a style may set its margins only then
  QStyleOptionFrame option;
  option.initFrom(edit);
  // initFrom does not fill in the line width, which the style uses to work out the contents
  // rectangle below. A box without a frame has none.
  option.lineWidth =
      edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  const QMargins margins = edit->textMargins();
  return edit->fontMetrics().horizontalAdvance(Text(kWidestNumber)) +
         (edit->width() - contents.width()) + margins.left() + margins.right() + 2 * 2 + 1;
}

// A form's controls as widgets: containers first, so that their members find their parent.
// Returns the widgets by name; the tab order follows TabIndex.
template <typename Make>
std::map<std::string, QWidget*, std::less<>> BuildForm(QWidget* form, const FormSpec& table,
                                                       LabelText labels, Make make) {
  std::map<std::string, QWidget*, std::less<>> widgets;
  // Pass 0 makes the frames and containers, pass 1 all the rest. A control whose container is not
  // in the map yet becomes a child of the form itself, so a nested container has to come after its
  // outer one in the table.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ControlSpec& control : table.Controls) {
      const bool container =
          control.Kind == ControlKind::kFrame || control.Kind == ControlKind::kContainer;
      if (container != (pass == 0)) continue;
      QWidget* parent = form;
      if (!control.Container.empty()) {
        const auto found = widgets.find(control.Container);
        if (found != widgets.end()) parent = found->second;
      }
      QWidget* widget = make(control, parent);
      // The factory may return null for a control it does not show. The control then stays out of
      // the map, and Find gives null for it from here on.
      if (!widget) continue;
      widget->setObjectName(Text(control.Name));
      // A first placement from the table. The measuring below already needs it, because
      // NumberBoxWidth compares the box's width with that of its contents.
      widget->setGeometry(PixelRect(control));
      widgets.emplace(std::string(control.Name), widget);
    }
  }
  // Containers lie under every other control; the later of two overlapping ones lies over
  // the earlier.
  for (auto control = table.Controls.rbegin(); control != table.Controls.rend(); ++control) {
    if (control->Kind == ControlKind::kFrame || control->Kind == ControlKind::kContainer) {
      // lower() puts a widget beneath all its siblings, so the last one lowered ends at the
      // bottom. Going backwards over containers A and B lowers B, then A, which leaves A under B.
      // The factory must return a widget for each frame and container, as the pointer is used
      // unchecked.
      widgets[std::string(control->Name)]->lower();
    }
  }
  // Every text whole (FitForm): the form's font at each size tried, each widget measured as
  // its style lays it out.
  const FormFit fit = FitForm(
      table, 96, labels, form->font().pixelSize(), 8,
      [&](const ControlSpec& control, std::int32_t size, std::int32_t wrapWidth) -> std::int32_t {
        // Children inherit the form's font, so setting it here changes what all of them measure.
        // It is set just when the size differs, as many controls are measured at one size. The
        // form's font must have been set in pixels: pixelSize() gives -1 for one set in points.
        if (form->font().pixelSize() != size) {
          QFont font = form->font();
          font.setPixelSize(size);
          form->setFont(font);
        }
        QWidget* widget = Find(widgets, control.Name);
        if (!widget) return 0;
        // A line edit's size hint does not depend on the text it has to show, so its width is
        // worked out separately.
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) return NumberBoxWidth(edit);
        // With a wrap width the answer is a height, not a width. The cast requires that such a
        // question is asked for labels alone.
        if (wrapWidth > 0) return static_cast<QLabel*>(widget)->heightForWidth(wrapWidth);
        return widget->sizeHint().width();
      });
  // Measuring leaves the form in the last size tried, which need not be the one chosen, so the
  // chosen size is set once more.
  QFont font = form->font();
  font.setPixelSize(fit.FontSize);
  form->setFont(font);
  // Places run parallel to the table's controls, one index for both. They are used as they are for
  // setGeometry, so they count from each control's parent.
  for (std::size_t i = 0; i < table.Controls.size(); ++i) {
    const PixelPlace& place = fit.Places[i];
    if (QWidget* widget = Find(widgets, table.Controls[i].Name)) {
      widget->setGeometry(place.Left, place.Top, place.Width, place.Height);
    }
  }
  // Then the heights the style needs for each control's text.
  GrowToFit(form, table, widgets);
  // The tab order, and each label's access key moving to the control it names.
  QWidget* previous = nullptr;
  for (const ControlSpec* control : table.TabOrder()) {
    if (control->TabIndex < 0) continue;
    QWidget* widget = Find(widgets, control->Name);
    // A label takes no focus itself. As its buddy, the control it names gets the focus when the
    // label's access key is pressed.
    if (control->Kind == ControlKind::kLabel) {
      if (const ControlSpec* target = table.FocusTargetOf(*control)) {
        static_cast<QLabel*>(widget)->setBuddy(Find(widgets, target->Name));
      }
      continue;
    }
    // A skipped widget leaves previous as it was, so the chain runs on from the last widget that
    // can take the focus.
    if (!widget || widget->focusPolicy() == Qt::NoFocus) continue;
    // Qt links the widgets pair by pair, and the pairs have to be set in order: first A to B, then
    // B to C.
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  return widgets;
}

QLabel* MakeLabel(const ControlSpec& control, QWidget* parent) {
  auto* label = new QLabel(Caption(control.Caption), parent);
  // Centred in its height, so that a label stays level with the box beside it when their row
  // grows.
  label->setAlignment((control.Align == TextAlign::kRight ? Qt::AlignRight : Qt::AlignLeft) |
                      Qt::AlignVCenter);
  return label;
}

QPushButton* MakeButton(const ControlSpec& control, QWidget* parent) {
  auto* button = new QPushButton(Caption(control.Caption), parent);
  // In a dialog Qt would otherwise let a button with the focus take over Enter as the default
  // button. Here the table's role alone decides which button is the default.
  button->setAutoDefault(false);
  button->setDefault(control.Role == ButtonRole::kDefault ||
                     control.Role == ButtonRole::kDefaultAndCancel);
  return button;
}

}  // namespace

QString Caption(std::string_view text) { return Text(text); }

// At 15 twips to a pixel, a Left of 300 and a Width of 1500 become 20 and 100 pixels. The result
// counts from the control's container.
QRect PixelRect(const ControlSpec& control) {
  return QRect(TwipsToPixels(control.Left), TwipsToPixels(control.Top),
               TwipsToPixels(control.Width), TwipsToPixels(control.Height));
}

QFont DialogFont() {
  QFont font;
  // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67, rounded to 11 pixels. BuildForm reads
  // this pixel size as its starting point.
  font.setPixelSize(11);
  return font;
}

QIcon ProgramIcons() {
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    // One arg() call fills both places marked %1, so 16 gives the folder 16x16.
    icon.addFile(QString(":/icons/hicolor/%1x%1/apps/halvick-maze.png").arg(size));
  }
  return icon;
}

QPixmap ProgramIcon(int size) { return ProgramIcons().pixmap(size); }

SwatchWidget::SwatchWidget(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A QFrame takes no focus by default. Without this the swatch would miss the Space key, and
  // BuildForm would leave it out of the tab order.
  setFocusPolicy(Qt::StrongFocus);
}

void SwatchWidget::SetColor(Color color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void SwatchWidget::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before QFrame::paintEvent opens its own; Qt allows one
    // active painter on a widget at a time. The fill keeps to the contents, inside the sunken
    // edge.
    QPainter painter(this);
    painter.fillRect(contentsRect(), QColor(ImageSurface::ToRgb(color_)));
  }
  QFrame::paintEvent(event);
  if (hasFocus()) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // drawRect with a one pixel pen covers one pixel more than the rectangle's width and height,
    // so both are reduced by 1 to keep the right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void SwatchWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that got the press, even when the pointer has left it.
  // Releasing outside the swatch therefore cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

void SwatchWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    emit clicked();
    return;
  }
  // Other keys go on to the base class, which ignores them, so that Enter and Escape reach the
  // dialog.
  QFrame::keyPressEvent(event);
}

QRect FrameWidget::FrameRect() const {
  // Only the top edge moves: with a text height of 14 it lies 7 pixels down, and the bottom stays
  // where it was.
  return rect().adjusted(0, fontMetrics().height() / 2, 0, 0);
}

void FrameWidget::paintEvent(QPaintEvent*) {
  // A plain line in the palette's mid tone, which every style's palette sets apart from the
  // window's colour (a shaded frame vanishes in some dark themes).
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(FrameRect().adjusted(0, 0, -1, -1));
}

std::vector<ScreenRect> WorkAreas() {
  std::vector<ScreenRect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  QList<QScreen*> screens = QGuiApplication::screens();
  // A stable partition brings the primary screen to the front and keeps the others in Qt's order.
  // Without any screen the list stays empty.
  std::stable_partition(screens.begin(), screens.end(),
                        [primary](const QScreen* screen) { return screen == primary; });
  for (const QScreen* screen : screens) {
    const QRect area = screen->availableGeometry();
    areas.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  return areas;
}

namespace {

ScreenRect ScreenRectOf(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

ConfigurationWidget::ConfigurationWidget(ConfigurationDialog& logic, AboutBox& about)
    : presenter_(logic, *this), about_(about) {
  // Font and fixed size have to stand before Build: BuildForm starts from the form's font size,
  // and GrowToFit enlarges the form from its present height.
  setFont(DialogFont());
  setWindowTitle(Caption(kConfigurationForm.Caption));
  setWindowIcon(ProgramIcons());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(TwipsToPixels(kConfigurationForm.ClientWidth),
               TwipsToPixels(kConfigurationForm.ClientHeight));
  Build();
}

void ConfigurationWidget::Build() {
  controls_ = BuildForm(this, kConfigurationForm, LabelText::kOneLine,
                        [](const ControlSpec& control, QWidget* parent) -> QWidget* {
                          switch (control.Kind) {
                            case ControlKind::kOptionButton:
                              // Qt makes radio buttons exclusive among those with the same parent,
                              // so the containers in the table decide which options form a group.
                              return new QRadioButton(Caption(control.Caption), parent);
                            case ControlKind::kCheckBox:
                              return new QCheckBox(Caption(control.Caption), parent);
                            case ControlKind::kLabel:
                              return MakeLabel(control, parent);
                            case ControlKind::kSwatch:
                              return new SwatchWidget(parent);
                            case ControlKind::kTextBox:
                              return new QLineEdit(Caption(control.Caption), parent);
                            case ControlKind::kListBox: {
                              auto* list = new QListWidget(parent);
                              list->setSelectionMode(QAbstractItemView::SingleSelection);
                              list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                              return list;
                            }
                            case ControlKind::kButton:
                              return MakeButton(control, parent);
                            case ControlKind::kFrame:
                              return new FrameWidget(parent);
                            case ControlKind::kContainer:
                              return new QWidget(parent);
                            case ControlKind::kIcon:
                              return nullptr;
                          }
                          return nullptr;
                        });

  // Each widget forwards what the user does to it by its control's name.
  for (const ControlSpec& control : kConfigurationForm.Controls) {
    // The handlers below capture this view by value, not the text, so the table's names have to
    // outlive the dialog.
    const std::string_view name = control.Name;
    QWidget* widget = Control(name);
    switch (control.Kind) {
      case ControlKind::kOptionButton:
      case ControlKind::kCheckBox:
        // clicked comes from the user's action and not from setChecked, so the presenter's own
        // updates do not come back as clicks.
        connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this,
                [this, name] { presenter_.Click(name); });
        break;
      case ControlKind::kSwatch:
        connect(static_cast<SwatchWidget*>(widget), &SwatchWidget::clicked, this,
                [this, name] { presenter_.Click(name); });
        break;
      case ControlKind::kButton:
        connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
                [this, name] { presenter_.Click(name); });
        break;
      case ControlKind::kTextBox:
        // eventFilter looks here for the control's name. Text boxes alone are entered and
        // filtered.
        textBoxes_.emplace(widget, name);
        widget->installEventFilter(this);
        // textEdited is not sent for setText, so text the presenter writes into the box is not
        // reported back to it.
        connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, this,
                [this, name](const QString& text) { presenter_.TextChanged(name, StdText(text)); });
        break;
      case ControlKind::kListBox: {
        // The selected entry, not the current one: the list makes its first entry current,
        // unselected, when the focus comes to it.
        auto* list = static_cast<QListWidget*>(widget);
        // Unlike clicked and textEdited, this signal also comes when SetSelection changes the row,
        // so SelectionChanged can be called while the presenter is still updating the controls.
        connect(list, &QListWidget::itemSelectionChanged, this, [this, name, list] {
          const QList<QListWidgetItem*> selected = list->selectedItems();
          // -1 stands for no selected entry.
          presenter_.SelectionChanged(name, selected.isEmpty() ? -1 : list->row(selected.front()));
        });
        break;
      }
      default:
        break;
    }
  }
}

QWidget* ConfigurationWidget::Control(std::string_view name) const { return Find(controls_, name); }

void ConfigurationWidget::Load() {
  // The dialog passes itself as the sink, through which the presenter fills the controls.
  presenter_.Load(*this);
  if (const ControlSpec* first = kConfigurationForm.FirstFocus()) {
    if (QWidget* widget = Control(first->Name)) widget->setFocus(Qt::OtherFocusReason);
  }
  // Qt gives the pointer and the work areas in the same desktop coordinates, so they can be
  // compared directly.
  const std::vector<ScreenRect> areas = WorkAreas();
  const QPoint pointer = QCursor::pos();
  const ScreenRect place =
      PlaceConfiguration(areas, std::nullopt, {pointer.x(), pointer.y()},
                         frameGeometry().width(), frameGeometry().height());
  move(place.Left, place.Top);
}

void ConfigurationWidget::SetText(const ControlSpec& control, std::string_view text) {
  // A control that is missing or is not a line edit is passed over without an error. The other
  // setters treat a widget of the wrong kind alike.
  if (auto* edit = qobject_cast<QLineEdit*>(Control(control.Name))) edit->setText(Text(text));
}

void ConfigurationWidget::SetChecked(const ControlSpec& control, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(Control(control.Name))) {
    button->setChecked(checked);
  }
}

void ConfigurationWidget::SetColor(const ControlSpec& control, Color color) {
  if (auto* swatch = qobject_cast<SwatchWidget*>(Control(control.Name))) swatch->SetColor(color);
}

void ConfigurationWidget::SetItems(const ControlSpec& control, std::span<const std::string> items) {
  auto* list = qobject_cast<QListWidget*>(Control(control.Name));
  if (!list) return;
  QStringList texts;
  for (const std::string& entry : items) texts << Text(entry);
  // Clearing the list drops the old selection with the entries, so SetSelection has to follow
  // SetItems, not precede it.
  list->clear();
  list->addItems(texts);
}

void ConfigurationWidget::SetSelection(const ControlSpec& control, std::int32_t index) {
  // With single selection, making a row current also selects it.
  if (auto* list = qobject_cast<QListWidget*>(Control(control.Name))) list->setCurrentRow(index);
}

void ConfigurationWidget::SetEnabled(const ControlSpec& control, bool enabled) {
  if (QWidget* widget = Control(control.Name)) widget->setEnabled(enabled);
}

bool ConfigurationWidget::eventFilter(QObject* watched, QEvent* event) {
  // The type has to be checked before the event is cast to a QFocusEvent. The filter runs before
  // the text box handles the event itself, and it passes the event on in every case.
  if (event->type() == QEvent::FocusOut) {
    const auto found = textBoxes_.find(watched);
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus that moves to another window (a system dialog, another program) is no lost focus
    // of the form's own.
    if (found != textBoxes_.end() && reason != Qt::ActiveWindowFocusReason &&
        reason != Qt::PopupFocusReason) {
      presenter_.LostFocus(found->second);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ConfigurationWidget::SetTopmost() {
  // Changing a window flag hides a window that is shown, so its visibility is read first and
  // restored afterwards. A dialog not yet shown stays hidden.
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (visible) show();
}

void ConfigurationWidget::CloseWindow() {
  // Tells closeEvent that the logic has already ended the dialog, so a close event that still
  // arrives is not reported as the user's.
  closedByLogic_ = true;
  hide();
}

void ConfigurationWidget::ShowAboutBox() {
  AboutWidget box(about_, this);
  // Texts and place are set before exec(), which shows the box and returns when it is closed. The
  // box lives on the stack and removes itself from its parent when it is destroyed.
  box.Load();
  box.exec();
}

std::optional<Color> ConfigurationWidget::ChooseColorA(Color initial, std::uint32_t flags) {
  QColorDialog dialog(this);
  // The caller's colour is shown at first just when the flag asks for it; otherwise the dialog
  // starts with its own.
  if (flags & kCcRgbInit) dialog.setCurrentColor(QColor(ImageSurface::ToRgb(initial)));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QColor color = dialog.selectedColor();
  if (!color.isValid()) return std::nullopt;
  return RgbColor(color.red(), color.green(), color.blue());
}

std::optional<std::string> ConfigurationWidget::GetOpenFileNameA(const OpenFileRequest& request) {
  // "Label|pattern|Label|pattern" as Qt's "Label (patterns)" entries, in the same order; the
  // pictures that Qt also reads follow.
  QStringList filters;
  const QStringList parts = Text(request.Filter).split('|');
  // "Pictures|*.bmp;*.gif" becomes "Pictures (*.bmp *.gif)", as Qt separates patterns by blanks. A
  // label that already holds the patterns in that form stays as it is, and a last part without a
  // partner is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    const QString label = parts[i];
    filters << (label.contains("(" + patterns + ")") ? label : label + " (" + patterns + ")");
  }
  filters << "PNG and JPEG Files (*.png *.jpg *.jpeg)";
  QFileDialog dialog(this);
  dialog.setObjectName("imageFileDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode((request.Flags & kOfnFileMustExist) ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  // FilterIndex counts from 1, so 1 is the first filter. The cast comes before the subtraction so
  // that 0 gives -1, which selects no filter.
  const auto index = static_cast<qsizetype>(request.FilterIndex) - 1;
  if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The path is returned in the encoding Qt uses for file names, as bytes for the system's file
  // functions.
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

// Replaces QDialog's own reject, which would hide the dialog at once. Escape thus counts as
// Cancel, and the window stays until CloseWindow is called.
void ConfigurationWidget::reject() { presenter_.PressCancel(); }

void ConfigurationWidget::closeEvent(QCloseEvent* event) {
  // QDialog's closeEvent would call reject and so report a Cancel. The close box is reported by a
  // call of its own instead, and the event is accepted either way.
  if (!closedByLogic_) presenter_.CloseBox();
  event->accept();
}

AboutWidget::AboutWidget(AboutBox& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setFont(DialogFont());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(TwipsToPixels(kAboutForm.ClientWidth), TwipsToPixels(kAboutForm.ClientHeight));
  setModal(true);
  controls_ = BuildForm(
      this, kAboutForm, LabelText::kWrapped,
      [](const ControlSpec& control, QWidget* container) -> QWidget* {
        switch (control.Kind) {
          case ControlKind::kIcon: {
            auto* icon = new QLabel(container);
            icon->setPixmap(ProgramIcon(32));
            return icon;
          }
          case ControlKind::kButton:
            return MakeButton(control, container);
          default: {
            QLabel* label = MakeLabel(control, container);
            label->setWordWrap(true);
            // Keeps left or right from MakeLabel but replaces its vertical centring, so that
            // wrapped text starts at the top of its area.
            label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
            return label;
          }
        }
      });
  if (auto* title = static_cast<QLabel*>(Control("lblTitle"))) {
    QFont font = DialogFont();
    font.setPixelSize(14);
    font.setBold(true);
    // A font set on the label itself holds against the one inherited from the form.
    title->setFont(font);
  }
  for (const ControlSpec& control : kAboutForm.Controls) {
    if (control.Kind != ControlKind::kButton) continue;
    connect(static_cast<QPushButton*>(Control(control.Name)), &QPushButton::clicked, this,
            [this, name = control.Name] { logic_.Click(name); });
  }
}

void AboutWidget::Load() {
  // Form_Load runs first; the caption and the texts are read from the logic after it.
  logic_.Form_Load(*this);
  setWindowTitle(Text(logic_.Caption()));
  ShowAboutTexts(logic_, *this);
  // Centred over the settings dialog, whole on its monitor; the box's frame is taken to be
  // as large as its parent's, which is shown already.
  QSize size = frameGeometry().size();
  if (const QWidget* parent = parentWidget()) {
    // Before the box is shown its frame is not yet part of frameGeometry. A parent of 300 by 400
    // with a frame geometry of 310 by 430 adds 10 and 30.
    size += parent->frameGeometry().size() - parent->size();
    const ScreenRect place =
        PlaceAbout(WorkAreas(), ScreenRectOf(parent->frameGeometry()), size.width(), size.height());
    move(place.Left, place.Top);
  }
}

void AboutWidget::SetText(const ControlSpec& control, std::string_view text) {
  if (auto* label = qobject_cast<QLabel*>(Control(control.Name))) label->setText(Text(text));
}

QWidget* AboutWidget::Control(std::string_view name) const { return Find(controls_, name); }

void AboutWidget::SetTopmost() {
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (visible) show();
}

// Ends exec() through done(), since accept() is overridden below to press the default button and
// would lead back into the logic.
void AboutWidget::CloseWindow() { done(QDialog::Accepted); }

// Presses the table's cancel button instead of closing. Without such a button nothing happens and
// the box stays open; otherwise it stays until the logic calls CloseWindow.
void AboutWidget::reject() {
  if (const ControlSpec* cancel = kAboutForm.CancelButton()) logic_.Click(cancel->Name);
}

void AboutWidget::accept() {
  if (const ControlSpec* ok = kAboutForm.DefaultButton()) logic_.Click(ok->Name);
}

}  // namespace halvick::qt
