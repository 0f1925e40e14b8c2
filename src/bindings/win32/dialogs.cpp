#include "bindings/win32/dialogs.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/program.h"
#include "bindings/win32/control_ids.h"
#include "bindings/win32/dpi.h"
#include "dialogs/about_box.h"
#include "dialogs/configuration.h"
#include "dialogs/dialog_layout.h"

namespace halvick::win32 {

namespace {

// ---- Building a dialog from a form's table ----

// Pixels for a length in twips at the dialog's resolution: the forms' own scale (15 twips to
// a pixel) at 96 dots per inch; at other settings the dialog font grows, and so do the forms.
int Pixels(std::int32_t twips, int dpi) {
  if (dpi == kBaseDpi) return TwipsToPixels(twips);
  return MulDiv(twips, dpi, 1440);
}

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

// Sizes the dialog's client area to the form's and places it at the form's stored position.
void PlaceForm(HWND dialog, const FormSpec& form, int dpi) {
  RECT rect{0, 0, Pixels(form.ClientWidth, dpi), Pixels(form.ClientHeight, dpi)};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
  SetWindowPos(dialog, nullptr, Pixels(form.Left, dpi), Pixels(form.Top, dpi),
               rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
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

// A control with a caption that must show whole: its window and its place from the table.
struct Captioned {
  HWND Window;
  const ControlSpec* Control;
  PixelPlace Place;      // inside its container
  int OriginX, OriginY;  // the container's place in the dialog
  std::int32_t Room;     // the container's width
  bool Wraps;            // the text wraps at the control's width (the About box's texts)
};

// Whether the control's text shows whole in the font, and the place it takes. A text on one
// line needs its width (its access key's '&' taken out, and for an option button the button
// and the gap before the text) and grows its control (FitCaption); a wrapping text needs the
// height of its lines at the control's width.
bool CaptionFits(const Captioned& captioned, HFONT font, PixelPlace& place) {
  place = captioned.Place;
  HDC dc = GetDC(captioned.Window);
  if (!dc) return true;
  const HGDIOBJ previous = SelectObject(dc, font);
  char text[1024] = {};
  GetWindowTextA(captioned.Window, text, sizeof text);
  RECT extent{0, 0, captioned.Wraps ? place.Width : 0, 0};
  DrawTextA(dc, text, -1, &extent, DT_CALCRECT | (captioned.Wraps ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, previous);
  ReleaseDC(captioned.Window, dc);
  if (captioned.Wraps) return extent.bottom - extent.top <= place.Height;
  std::int32_t wanted = extent.right - extent.left;
  if (captioned.Control->Kind == ControlKind::kOptionButton) {
    // The button, the gap to the text and the focus rectangle around the text.
    wanted += GetSystemMetrics(SM_CXMENUCHECK) + 6;
  }
  place = FitCaption(*captioned.Control, place, wanted, captioned.Room);
  return wanted <= place.Width;
}

// Places the captioned controls so that each text shows whole (CaptionFits). If one still
// does not, every control of the dialog takes a smaller copy of the dialog's font, a pixel
// at a time down to 8 pixels; the copy is returned, for the dialog to keep while it lives
// (nullptr when the dialog's own font served).
FontHandle FitCaptions(HWND dialog, const std::vector<Captioned>& captioned) {
  const auto dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA shape{};
  if (!dialogFont || !GetObjectA(dialogFont, sizeof shape, &shape)) return nullptr;
  FontHandle smaller;
  HFONT font = dialogFont;
  for (;;) {
    bool allFit = true;
    for (const Captioned& c : captioned) {
      PixelPlace place{};
      allFit = CaptionFits(c, font, place) && allFit;
      SetWindowPos(c.Window, nullptr, c.OriginX + place.Left, c.OriginY + place.Top, place.Width,
                   place.Height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const LONG height = shape.lfHeight < 0 ? -shape.lfHeight : shape.lfHeight;
    if (allFit || height <= 8) return smaller;
    shape.lfHeight += shape.lfHeight < 0 ? 1 : -1;
    FontHandle next(CreateFontIndirectA(&shape));
    if (!next) return smaller;
    font = static_cast<HFONT>(next.get());
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    smaller = std::move(next);
  }
}

// How a form's texts are shown.
enum class Captions {
  kOneLine,  // each on one line (the Configuration dialog)
  kWrapped,  // labels wrapped at the control's width (the About box)
};

// One child window per control, in tab order, at the place of the table (containers add
// their own place). Borderless containers are not windows of their own. Returns the labels
// and option buttons, for FitCaptions once their texts are set.
std::vector<Captioned> CreateControls(HWND dialog, const FormSpec& form, HINSTANCE instance,
                                      HICON icon, int dpi, Captions captions) {
  const auto Pixels = [dpi](std::int32_t twips) { return win32::Pixels(twips, dpi); };
  std::vector<Captioned> captioned;
  const auto font = static_cast<WPARAM>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  std::string_view radioContainer;
  bool inRadioGroup = false;
  for (const ControlSpec* control : form.TabOrder()) {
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
        width = height = 32;  // the picture box takes its picture's size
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
    if (control->Kind == ControlKind::kLabel || control->Kind == ControlKind::kOptionButton) {
      const ControlSpec* container = form.Find(control->Container);
      const int originX = container ? Pixels(container->Left) : 0;
      const int originY = container ? Pixels(container->Top) : 0;
      captioned.push_back({child,
                           control,
                           {Pixels(left) - originX, Pixels(top) - originY, width, height},
                           originX,
                           originY,
                           Pixels(container ? container->Width : form.ClientWidth),
                           captions == Captions::kWrapped && control->Kind == ControlKind::kLabel});
    }
  }
  return captioned;
}

}  // namespace

void FontDeleter::operator()(void* font) const { DeleteObject(static_cast<HFONT>(font)); }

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

ConfigurationDialogWindow::ConfigurationDialogWindow(Program& program, Win32System& system,
                                                     void* instance)
    : program_(program), system_(system), instance_(instance) {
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
      font_ = FitCaptions(
          window, CreateControls(window, kConfigurationForm, static_cast<HINSTANCE>(instance_),
                                 nullptr, dpi, Captions::kOneLine));
      PlaceForm(window, kConfigurationForm, dpi);
      program_.Configuration().Form_Load(*this);
      ShowControls();
      return TRUE;  // the first control takes the focus
    }
    case WM_COMMAND:
      if (!program_.Ended()) Command(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DRAWITEM:
      DrawSwatch(reinterpret_cast<const void*>(lParam));
      return TRUE;
    case WM_CLOSE:
      if (!program_.Ended()) program_.Configuration().Form_Unload();
      return TRUE;
    default:
      return FALSE;
  }
}

void ConfigurationDialogWindow::Command(int id, int code) {
  const ControlSpec* control = ControlOf(kConfigurationForm, id);
  if (!control) return;
  ConfigurationDialog& dialog = program_.Configuration();
  const HWND child = GetDlgItem(static_cast<HWND>(window_), id);
  // Each control's notifications as what the user did to it, by its name.
  switch (control->Kind) {
    case ControlKind::kTextBox:
      if (code == EN_CHANGE) {
        if (!updating_) dialog.ChangeText(control->Name, WindowText(child));
        return;
      }
      if (code != EN_KILLFOCUS) return;
      dialog.LostFocus(control->Name);
      break;
    case ControlKind::kListBox:
      if (code != LBN_SELCHANGE) return;
      dialog.SelectEntry(control->Name,
                         static_cast<std::int32_t>(SendMessageA(child, LB_GETCURSEL, 0, 0)));
      break;
    default:
      if (code != BN_CLICKED) return;
      dialog.Click(control->Name);
      break;
  }
  if (!program_.Ended()) ShowControls();
}

// Shows what each control of the dialog's logic shows.
void ConfigurationDialogWindow::ShowControls() {
  const auto window = static_cast<HWND>(window_);
  const ConfigurationDialog& dialog = program_.Configuration();
  updating_ = true;
  for (const ControlSpec& control : kConfigurationForm.Controls) {
    const ControlView view = dialog.View(control.Name);
    const int id = ControlId(kConfigurationForm, control);
    HWND child = GetDlgItem(window, id);
    switch (control.Kind) {
      case ControlKind::kOptionButton:
        CheckDlgButton(window, id, view.Checked ? BST_CHECKED : BST_UNCHECKED);
        break;
      case ControlKind::kSwatch:
        EnableWindow(child, view.Enabled ? TRUE : FALSE);
        InvalidateRect(child, nullptr, FALSE);
        break;
      case ControlKind::kTextBox:
        if (WindowText(child) != view.Text) SetWindowTextA(child, std::string(view.Text).c_str());
        break;
      case ControlKind::kListBox:
        if (!std::equal(shownList_.begin(), shownList_.end(), view.Items.begin(),
                        view.Items.end())) {
          SendMessageA(child, LB_RESETCONTENT, 0, 0);
          for (const std::string& entry : view.Items) {
            SendMessageA(child, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
          }
          shownList_.assign(view.Items.begin(), view.Items.end());
        }
        SendMessageA(child, LB_SETCURSEL, static_cast<WPARAM>(view.ListIndex), 0);
        break;
      default:
        break;
    }
  }
  updating_ = false;
}

void ConfigurationDialogWindow::DrawSwatch(const void* drawItem) {
  const auto& draw = *static_cast<const DRAWITEMSTRUCT*>(drawItem);
  const ControlSpec* control = ControlOf(kConfigurationForm, static_cast<int>(draw.CtlID));
  if (!control) return;
  const ControlView view = program_.Configuration().View(control->Name);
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
  AboutBox& about = program_.About();
  switch (message) {
    case WM_INITDIALOG: {
      about_.Window = window;
      const int dpi = WindowDpi(window);
      const std::vector<Captioned> captioned =
          CreateControls(window, kAboutForm, static_cast<HINSTANCE>(instance_),
                         static_cast<HICON>(icon_), dpi, Captions::kWrapped);
      PlaceForm(window, kAboutForm, dpi);
      about.Form_Load(about_);
      SetWindowTextA(window, about.Caption().c_str());
      for (const ControlSpec& control : kAboutForm.Controls) {
        if (control.Kind != ControlKind::kLabel) continue;
        const std::string text(about.Text(control.Name));
        SetDlgItemTextA(window, ControlId(kAboutForm, control), text.c_str());
      }
      aboutFont_ = FitCaptions(window, captioned);
      return TRUE;
    }
    case WM_COMMAND:
      // A button by its name; Enter, Escape and the close box press the form's OK.
      if (const ControlSpec* control = ControlOf(kAboutForm, LOWORD(wParam))) {
        about.Click(control->Name);
      }
      return TRUE;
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
