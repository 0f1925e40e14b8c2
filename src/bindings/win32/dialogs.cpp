#include "bindings/win32/dialogs.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "bindings/win32/control_ids.h"
#include "bindings/win32/dpi.h"
#include "bindings/win32/monitors.h"
#include "dialogs/about_box.h"
#include "dialogs/configuration.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/form_fit.h"
#include "dialogs/window_place.h"

namespace halvick::win32 {

namespace {

// ---- Building a dialog from a form's table ----

// Pixels for a length in twips at the dialog's resolution: the forms' own scale (15 twips to
// a pixel) at 96 dots per inch; at other settings the dialog font grows, and so do the forms.
int Pixels(std::int32_t twips, int dpi) { return TwipsToPixels(twips, dpi); }

// An empty dialog template (the controls are created in WM_INITDIALOG) in the dialog font.
std::vector<WORD> EmptyTemplate(DWORD style) {
  std::vector<WORD> words;
  DLGTEMPLATE header{};
  header.style = style | DS_SETFONT;
  words.resize(sizeof header / sizeof(WORD));
  std::memcpy(words.data(), &header, sizeof header);
  words.push_back(0);  // no menu
  words.push_back(0);  // the dialog class
  words.push_back(0);  // no title: the form's caption is set afterwards
  words.push_back(8);  // point size
  for (const char c : std::string_view("MS Sans Serif")) words.push_back(static_cast<WORD>(c));
  words.push_back(0);
  return words;
}

// Sizes the dialog's client area to the form's and places the whole window where the place
// function puts a window of that size.
template <typename Place>
void PlaceForm(HWND dialog, const FormSpec& form, int dpi, Place place) {
  RECT rect{0, 0, Pixels(form.ClientWidth, dpi), Pixels(form.ClientHeight, dpi)};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
  const ScreenRect at = place(rect.right - rect.left, rect.bottom - rect.top);
  SetWindowPos(dialog, nullptr, at.Left, at.Top, at.Width, at.Height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The control of an identifier, or nullptr. IDCANCEL (Escape, and the About box's close box)
// is the form's cancel button, also when that is the default button too.
const ControlSpec* ControlOf(const FormSpec& form, int id) {
  if (id == kIdCancel) return form.CancelButton();
  for (const ControlSpec& control : form.Controls) {
    if (ControlId(form, control) == id) return &control;
  }
  return nullptr;
}

// The pixels a control's text needs in a font (MeasureText): a caption's width on one line,
// its access key's '&' taken out, with the mark and the gap before the text for an option
// button or a check box; a wrapping label's height at the width; a text box's widest number
// with its margins, its sunken edge and the caret.
std::int32_t TextNeed(HWND control, const ControlSpec& spec, HFONT font, std::int32_t wrapWidth) {
  HDC dc = GetDC(control);
  if (!dc) return 0;
  const HGDIOBJ previous = SelectObject(dc, font);
  std::int32_t need = 0;
  if (spec.Kind == ControlKind::kTextBox) {
    SIZE size{};
    GetTextExtentPoint32A(dc, kWidestNumber.data(), static_cast<int>(kWidestNumber.size()), &size);
    const auto margins = static_cast<DWORD>(SendMessageA(control, EM_GETMARGINS, 0, 0));
    need = size.cx + LOWORD(margins) + HIWORD(margins) + 2 * GetSystemMetrics(SM_CXEDGE) + 2;
  } else {
    char text[1024] = {};
    GetWindowTextA(control, text, sizeof text);
    RECT extent{0, 0, wrapWidth, 0};
    DrawTextA(dc, text, -1, &extent,
              DT_CALCRECT | (wrapWidth > 0 ? UINT{DT_WORDBREAK} : UINT{DT_SINGLELINE}));
    need = wrapWidth > 0 ? extent.bottom - extent.top : extent.right - extent.left;
    if (spec.Kind == ControlKind::kOptionButton || spec.Kind == ControlKind::kCheckBox) {
      // The mark, the gap to the text and the focus rectangle around the text.
      need += GetSystemMetrics(SM_CXMENUCHECK) + 6;
    }
  }
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return need;
}

// Shows every text of the dialog whole (FitForm) and places its controls so; the icon keeps
// its own size. When a smaller copy of the dialog's font was needed, every control takes it
// and it is returned, for the dialog to keep while it lives (nullptr when the dialog's own
// font served).
FontHandle FitTexts(HWND dialog, const FormSpec& form, int dpi, LabelText labels) {
  const auto dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA shape{};
  if (!dialogFont || !GetObjectA(dialogFont, sizeof shape, &shape)) return nullptr;
  const LONG sign = shape.lfHeight < 0 ? -1 : 1;
  const auto base = static_cast<std::int32_t>(shape.lfHeight * sign);
  FontHandle measured;  // the font of the size measured last, when not the dialog's
  std::int32_t measuredSize = base;
  const FormFit fit = FitForm(
      form, dpi, labels, base, 8,
      [&](const ControlSpec& control, std::int32_t size, std::int32_t wrapWidth) -> std::int32_t {
        HWND window = GetDlgItem(dialog, ControlId(form, control));
        if (!window) return 0;
        if (size != measuredSize) {
          shape.lfHeight = size * sign;
          measured.reset(size == base ? nullptr : CreateFontIndirectA(&shape));
          measuredSize = size;
        }
        const HFONT font = measured ? static_cast<HFONT>(measured.get()) : dialogFont;
        return TextNeed(window, control, font, wrapWidth);
      });
  FontHandle smaller;
  if (fit.FontSize != base) {
    shape.lfHeight = fit.FontSize * sign;
    smaller.reset(CreateFontIndirectA(&shape));
  }
  for (std::size_t i = 0; i < form.Controls.size(); ++i) {
    const ControlSpec& control = form.Controls[i];
    HWND window = GetDlgItem(dialog, ControlId(form, control));
    if (!window) continue;
    if (smaller) SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(smaller.get()), FALSE);
    // Members of a borderless container lie in the dialog, beside its place.
    const ControlSpec* container = form.Find(control.Container);
    const int originX = container ? Pixels(container->Left, dpi) : 0;
    const int originY = container ? Pixels(container->Top, dpi) : 0;
    const PixelPlace& place = fit.Places[i];
    const UINT keepSize = control.Kind == ControlKind::kIcon ? UINT{SWP_NOSIZE} : 0;
    SetWindowPos(window, nullptr, originX + place.Left, originY + place.Top, place.Width,
                 place.Height, SWP_NOZORDER | SWP_NOACTIVATE | keepSize);
  }
  return smaller;
}

// One child window per control, in tab order, at the place of the table (containers add
// their own place), but those for an idle watcher, which Windows has of its own. Borderless
// containers are not windows of their own. The icon takes the size given.
void CreateControls(HWND dialog, const FormSpec& form, HINSTANCE instance, HICON icon,
                    int iconSize, int dpi) {
  const auto Pixels = [dpi](std::int32_t twips) { return win32::Pixels(twips, dpi); };
  const auto font = static_cast<WPARAM>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  std::string_view radioContainer;
  bool inRadioGroup = false;
  for (const ControlSpec* control : form.TabOrder()) {
    if (control->IdleWatcherOnly) continue;
    std::int32_t left = control->Left, top = control->Top;
    if (const ControlSpec* container = form.Find(control->Container)) {
      left += container->Left;
      top += container->Top;
    }
    const char* windowClass = "BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    int width = Pixels(control->Width), height = Pixels(control->Height);
    const bool firstRadio = control->Kind == ControlKind::kOptionButton &&
                            (!inRadioGroup || radioContainer != control->Container);
    if (control->Kind != ControlKind::kOptionButton || firstRadio) style |= WS_GROUP;
    inRadioGroup = control->Kind == ControlKind::kOptionButton;
    radioContainer = control->Container;
    switch (control->Kind) {
      case ControlKind::kOptionButton:
        style |= BS_AUTORADIOBUTTON | (firstRadio ? DWORD{WS_TABSTOP} : DWORD{0});
        break;
      case ControlKind::kCheckBox:
        style |= BS_AUTOCHECKBOX | WS_TABSTOP;
        break;
      case ControlKind::kLabel:
        windowClass = "STATIC";
        style |= control->Align == TextAlign::kRight ? SS_RIGHT : SS_LEFT;
        break;
      case ControlKind::kSwatch:
        style |= BS_OWNERDRAW | WS_TABSTOP;
        break;
      case ControlKind::kTextBox:
        windowClass = "EDIT";
        style |= ES_AUTOHSCROLL | WS_TABSTOP;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kListBox:
        windowClass = "LISTBOX";
        style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kButton:
        style |=
            WS_TABSTOP | static_cast<DWORD>(ControlId(form, *control) == kIdOk ? BS_DEFPUSHBUTTON
                                                                               : BS_PUSHBUTTON);
        break;
      case ControlKind::kFrame:
        // Created after the controls over it, so below them; it paints none of them over
        // (the themed group box fills the band above its line, where an option button of
        // the form reaches into it).
        style |= BS_GROUPBOX | WS_CLIPSIBLINGS;
        break;
      case ControlKind::kContainer:
        continue;
      case ControlKind::kIcon:
        windowClass = "STATIC";
        style |= SS_ICON;
        width = height = iconSize;  // the picture box takes its picture's size
        break;
    }
    const std::string caption(control->Caption);
    HWND child = CreateWindowExA(
        exStyle, windowClass, caption.c_str(), style, Pixels(left), Pixels(top), width, height,
        dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(ControlId(form, *control))),
        instance, nullptr);
    if (!child) continue;
    SendMessageA(child, WM_SETFONT, font, FALSE);
    if (control->Kind == ControlKind::kIcon && icon) {
      SendMessageA(child, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
  }
}

}  // namespace

void FontDeleter::operator()(void* font) const { DeleteObject(static_cast<HFONT>(font)); }
void IconDeleter::operator()(void* icon) const { DestroyIcon(static_cast<HICON>(icon)); }

namespace {

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  const int copied = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

INT_PTR CALLBACK ConfigurationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, lParam);
  auto* self = reinterpret_cast<ConfigurationDialogWindow*>(GetWindowLongPtrA(window, DWLP_USER));
  return self ? self->HandleConfiguration(window, message, wParam, lParam) : FALSE;
}

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, lParam);
  auto* self = reinterpret_cast<ConfigurationDialogWindow*>(GetWindowLongPtrA(window, DWLP_USER));
  return self ? self->HandleAbout(window, message, wParam, lParam) : FALSE;
}

// The custom colours of the colour dialog, kept for the run.
COLORREF customColors[16] = {};

}  // namespace

void AboutDialogWindow::SetTopmost() {
  SetWindowPos(static_cast<HWND>(Window), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void AboutDialogWindow::CloseWindow() { EndDialog(static_cast<HWND>(Window), 0); }

void AboutDialogWindow::SetText(const ControlSpec& control, std::string_view text) {
  SetDlgItemTextA(static_cast<HWND>(Window), ControlId(kAboutForm, control),
                  std::string(text).c_str());
}

ConfigurationDialogWindow::ConfigurationDialogWindow(ConfigurationDialog& dialog, AboutBox& about,
                                                     Win32System& system, void* instance)
    : presenter_(dialog, *this), about_(about), system_(system), instance_(instance) {
  auto* module = static_cast<HINSTANCE>(instance_);
  icon_ = LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, 32, 32, 0);
  smallIcon_ = LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, 16, 16, 0);
  std::fill(std::begin(customColors), std::end(customColors), RGB(255, 255, 255));
}

ConfigurationDialogWindow::~ConfigurationDialogWindow() {
  system_.SetOwner(nullptr);
  if (window_) DestroyWindow(static_cast<HWND>(window_));
  if (icon_) DestroyIcon(static_cast<HICON>(icon_));
  if (smallIcon_) DestroyIcon(static_cast<HICON>(smallIcon_));
}

bool ConfigurationDialogWindow::Create() {
  const std::vector<WORD> dialogTemplate =
      EmptyTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME);
  window_ = CreateDialogIndirectParamA(static_cast<HINSTANCE>(instance_),
                                       reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                                       nullptr, ConfigurationProc, reinterpret_cast<LPARAM>(this));
  if (!window_) return false;
  ShowWindow(static_cast<HWND>(window_), SW_SHOW);
  return true;
}

void ConfigurationDialogWindow::Run() {
  MSG message{};
  // Until the quit that the program's end posts.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (window_ && IsDialogMessageA(static_cast<HWND>(window_), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

std::intptr_t ConfigurationDialogWindow::HandleConfiguration(void* windowHandle, unsigned message,
                                                             std::uintptr_t wParam,
                                                             std::intptr_t lParam) {
  auto window = static_cast<HWND>(windowHandle);
  switch (message) {
    case WM_INITDIALOG: {
      window_ = window;
      system_.SetOwner(window);
      const std::string caption(kConfigurationForm.Caption);
      SetWindowTextA(window, caption.c_str());
      SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
      SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
      const int dpi = WindowDpi(window);
      CreateControls(window, kConfigurationForm, static_cast<HINSTANCE>(instance_), nullptr, 0,
                     dpi);
      font_ = FitTexts(window, kConfigurationForm, dpi, LabelText::kOneLine);
      // Centred on the monitor with the pointer: the dialog has no owner.
      PlaceForm(window, kConfigurationForm, dpi, [](int width, int height) {
        return PlaceConfiguration(WorkAreas(), std::nullopt, PointerPosition(), width, height);
      });
      presenter_.Load(*this);
      return TRUE;  // the first control takes the focus
    }
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DRAWITEM:
      DrawSwatch(reinterpret_cast<const void*>(lParam));
      return TRUE;
    case WM_CLOSE:
      presenter_.CloseBox();
      return TRUE;
    default:
      return FALSE;
  }
}

void ConfigurationDialogWindow::Command(int id, int code) {
  const ControlSpec* control = ControlOf(kConfigurationForm, id);
  if (!control) return;
  const HWND child = GetDlgItem(static_cast<HWND>(window_), id);
  // Each control's notifications as what the user did to it, by its name.
  switch (control->Kind) {
    case ControlKind::kTextBox:
      if (code == EN_CHANGE) presenter_.TextChanged(control->Name, WindowText(child));
      if (code == EN_KILLFOCUS) presenter_.LostFocus(control->Name);
      break;
    case ControlKind::kListBox:
      if (code == LBN_SELCHANGE) {
        presenter_.SelectionChanged(
            control->Name, static_cast<std::int32_t>(SendMessageA(child, LB_GETCURSEL, 0, 0)));
      }
      break;
    default:
      if (code == BN_CLICKED) presenter_.Click(control->Name);
      break;
  }
}

void ConfigurationDialogWindow::SetText(const ControlSpec& control, std::string_view text) {
  SetDlgItemTextA(static_cast<HWND>(window_), ControlId(kConfigurationForm, control),
                  std::string(text).c_str());
}

void ConfigurationDialogWindow::SetChecked(const ControlSpec& control, bool checked) {
  CheckDlgButton(static_cast<HWND>(window_), ControlId(kConfigurationForm, control),
                 checked ? BST_CHECKED : BST_UNCHECKED);
}

void ConfigurationDialogWindow::SetColor(const ControlSpec& control, Color) {
  // The swatch is drawn by its owner from the dialog's view (DrawSwatch).
  if (HWND swatch = GetDlgItem(static_cast<HWND>(window_), ControlId(kConfigurationForm, control))) {
    InvalidateRect(swatch, nullptr, FALSE);
  }
}

void ConfigurationDialogWindow::SetItems(const ControlSpec& control,
                                         std::span<const std::string> items) {
  HWND list = GetDlgItem(static_cast<HWND>(window_), ControlId(kConfigurationForm, control));
  if (!list) return;
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& entry : items) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
}

void ConfigurationDialogWindow::SetSelection(const ControlSpec& control, std::int32_t index) {
  SendDlgItemMessageA(static_cast<HWND>(window_), ControlId(kConfigurationForm, control),
                      LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void ConfigurationDialogWindow::SetEnabled(const ControlSpec& control, bool enabled) {
  if (HWND child = GetDlgItem(static_cast<HWND>(window_), ControlId(kConfigurationForm, control))) {
    EnableWindow(child, enabled ? TRUE : FALSE);
  }
}

void ConfigurationDialogWindow::DrawSwatch(const void* drawItem) {
  const auto& draw = *static_cast<const DRAWITEMSTRUCT*>(drawItem);
  const ControlSpec* control = ControlOf(kConfigurationForm, static_cast<int>(draw.CtlID));
  if (!control) return;
  const ControlView view = presenter_.Dialog().View(control->Name);
  RECT rect = draw.rcItem;
  DrawEdge(draw.hDC, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(view.BackColor & 0xFFFFFF));
  FillRect(draw.hDC, &rect, brush);
  DeleteObject(brush);
  if (draw.itemState & ODS_FOCUS) {
    InflateRect(&rect, -1, -1);
    DrawFocusRect(draw.hDC, &rect);
  }
}

void ConfigurationDialogWindow::SetTopmost() {
  SetWindowPos(static_cast<HWND>(window_), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void ConfigurationDialogWindow::CloseWindow() {
  // Destroyed once the message loop has ended; until then it is merely hidden.
  ShowWindow(static_cast<HWND>(window_), SW_HIDE);
}

void ConfigurationDialogWindow::ShowAboutBox() {
  const std::vector<WORD> dialogTemplate =
      EmptyTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  DialogBoxIndirectParamA(static_cast<HINSTANCE>(instance_),
                          reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                          static_cast<HWND>(window_), AboutProc, reinterpret_cast<LPARAM>(this));
}

std::intptr_t ConfigurationDialogWindow::HandleAbout(void* windowHandle, unsigned message,
                                                     std::uintptr_t wParam, std::intptr_t) {
  auto window = static_cast<HWND>(windowHandle);
  switch (message) {
    case WM_INITDIALOG: {
      aboutWindow_.Window = window;
      const int dpi = WindowDpi(window);
      // The program's icon at the resolution: 32 pixels at 96 dpi.
      const int iconSize = MulDiv(32, dpi, kBaseDpi);
      aboutIcon_.reset(LoadImageA(static_cast<HINSTANCE>(instance_), MAKEINTRESOURCEA(1),
                                  IMAGE_ICON, iconSize, iconSize, 0));
      CreateControls(window, kAboutForm, static_cast<HINSTANCE>(instance_),
                     static_cast<HICON>(aboutIcon_.get()), iconSize, dpi);
      about_.Form_Load(aboutWindow_);
      SetWindowTextA(window, about_.Caption().c_str());
      ShowAboutTexts(about_, aboutWindow_);
      aboutFont_ = FitTexts(window, kAboutForm, dpi, LabelText::kWrapped);
      // Centred over the settings dialog, whole on its monitor.
      PlaceForm(window, kAboutForm, dpi, [this](int width, int height) {
        return PlaceAbout(WorkAreas(), WindowPlace(window_), width, height);
      });
      return TRUE;
    }
    case WM_COMMAND:
      // A button by its name; Enter, Escape and the close box press the form's OK.
      if (const ControlSpec* control = ControlOf(kAboutForm, LOWORD(wParam))) {
        about_.Click(control->Name);
      }
      return TRUE;
    case WM_DESTROY:
      aboutWindow_.Window = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

std::optional<Color> ConfigurationDialogWindow::ChooseColorA(Color initial, std::uint32_t flags) {
  CHOOSECOLORA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = static_cast<HWND>(window_);
  request.rgbResult = static_cast<COLORREF>(initial & 0xFFFFFF);
  request.lpCustColors = customColors;
  request.Flags = flags;
  if (!::ChooseColorA(&request)) return std::nullopt;
  return static_cast<Color>(request.rgbResult & 0xFFFFFF);
}

std::optional<std::string> ConfigurationDialogWindow::GetOpenFileNameA(
    const OpenFileRequest& request) {
  // The filter's pairs as the dialog takes them: NUL-separated, ending in two NULs.
  std::string filter = request.Filter;
  std::replace(filter.begin(), filter.end(), '|', '\0');
  filter.append(2, '\0');
  std::string file(MAX_PATH * 4, '\0');
  OPENFILENAMEA dialog{};
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // what every 32-bit Windows knows
  dialog.hwndOwner = static_cast<HWND>(window_);
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(request.FilterIndex);
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags = request.Flags;
  if (!::GetOpenFileNameA(&dialog)) return std::nullopt;
  return std::string(file.c_str());
}

}  // namespace halvick::win32
