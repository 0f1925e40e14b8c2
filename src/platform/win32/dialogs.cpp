/*
 * Builds the configuration and about dialogs at run time from the forms' tables: an empty template
 * makes the window, and WM_INITDIALOG adds the controls, sizes the window and loads the form's
 * logic. Notifications of the configuration window pass from its dialog procedure through Command
 * to the program's ConfigurationDialog, after which ShowControls copies the logic's state back
 * into the child windows. The updating_ flag keeps those writes from returning as user edits.
 * Create must come before Run, and a closed configuration window is only hidden until the
 * destructor destroys it.
 */
#include "platform/win32/dialogs.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/program.h"
#include "platform/win32/control_ids.h"
#include "settings/about_box.h"
#include "settings/configuration.h"
#include "settings/dialog_layout.h"

namespace halvick::win32 {

namespace {

// ---- Building a dialog from a form's table ----

// Pixels for a length in twips at the screen's resolution: the forms' own scale (15 twips to
// a pixel) at 96 dots per inch; at other settings the dialog font grows, and so do the forms.
int Pixels(std::int32_t twips) {
  // Read once, at the first call; without a screen device context the 96 dpi of the forms' own
  // scale is used.
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  if (dpi == 96) return TwipsToPixels(twips);
  // An inch has 1440 twips: at 144 dpi 300 twips become 30 pixels, against 20 at 96 dpi.
  return MulDiv(twips, dpi, 1440);
}

// An empty dialog template (the controls are created in WM_INITDIALOG) in the dialog font.
std::vector<WORD> EmptyTemplate(DWORD style) {
  std::vector<WORD> words;
  DLGTEMPLATE header{};
  header.style = style | DS_SETFONT;
  // The header is 18 bytes, so 9 words. Its item count stays zero, which is why no control entries
  // follow the face name.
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
void PlaceForm(HWND dialog, const FormSpec& form) {
  // AdjustWindowRectEx turns the client rectangle into the outer one, whose left and top go
  // negative, so the size is taken as a difference: a 400 pixel client with 3 pixel borders spans
  // -3 to 403, giving 406.
  RECT rect{0, 0, Pixels(form.ClientWidth), Pixels(form.ClientHeight)};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
  SetWindowPos(dialog, nullptr, Pixels(form.Left), Pixels(form.Top), rect.right - rect.left,
               rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The control of an identifier, or nullptr.
const ControlSpec* ControlOf(const FormSpec& form, int id) {
  for (const ControlSpec& control : form.Controls) {
    if (ControlId(form, control) == id) return &control;
  }
  return nullptr;
}

// One child window per control, in tab order, at the place of the table (containers add
// their own place). Borderless containers are not windows of their own.
void CreateControls(HWND dialog, const FormSpec& form, HINSTANCE instance, HICON icon) {
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& control : form.Controls) order.push_back(&control);
  // Windows takes the tab order from the order of creation. Controls with a negative TabIndex rank
  // last at 1 << 30, and the stable sort keeps equal ranks in table order.
  std::stable_sort(order.begin(), order.end(), [](const ControlSpec* a, const ControlSpec* b) {
    const auto rank = [](const ControlSpec* c) { return c->TabIndex < 0 ? 1 << 30 : c->TabIndex; };
    return rank(a) < rank(b);
  });
  const auto font = static_cast<WPARAM>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  std::string_view radioContainer;
  bool inRadioGroup = false;
  for (const ControlSpec* control : order) {
    std::int32_t left = control->Left, top = control->Top;
    // Places in a container are relative to it, while the dialog is the parent of each window made
    // here. A left of 120 in a container at 240 gives 360 twips, 24 pixels at 96 dpi.
    if (const ControlSpec* container = form.Find(control->Container)) {
      left += container->Left;
      top += container->Top;
    }
    const char* windowClass = "BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    int width = Pixels(control->Width), height = Pixels(control->Height);
    // A run of option buttons in one container forms one group. WS_GROUP marks its first button,
    // and the next control with WS_GROUP ends it. An automatic radio button clears the others of
    // its group, so a missing mark would join two sets into one.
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
        // Without LBS_NOTIFY the list sends no LBN_SELCHANGE and Command would not learn of a
        // selection. LBS_NOINTEGRALHEIGHT keeps the table's height instead of cutting it to whole
        // rows.
        style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kButton:
        style |=
            WS_TABSTOP | static_cast<DWORD>(ControlId(form, *control) == kIdOk ? BS_DEFPUSHBUTTON
                                                                               : BS_PUSHBUTTON);
        break;
      case ControlKind::kFrame:
        style |= BS_GROUPBOX;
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
  }
}

std::string WindowText(HWND window) {
  // The buffer has one byte more than the text for the ending NUL, and the result is cut to what
  // was copied: "12" needs 3 bytes and gives a string of 2.
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  const int copied = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

// Connects the window to its object: WM_INITDIALOG brings the pointer passed at creation and
// DWLP_USER keeps it. Messages sent earlier, such as WM_SETFONT, find no object yet and get FALSE,
// the answer for not handled.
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

// The owner is cleared first, so system_ is not left with a handle to a destroyed window. The
// icons go last because the window uses them; loaded without LR_SHARED, they have to be destroyed
// here.
ConfigurationDialogWindow::~ConfigurationDialogWindow() {
  system_.SetOwner(nullptr);
  if (window_) DestroyWindow(static_cast<HWND>(window_));
  if (icon_) DestroyIcon(static_cast<HICON>(icon_));
  if (smallIcon_) DestroyIcon(static_cast<HICON>(smallIcon_));
}

bool ConfigurationDialogWindow::Create() {
  const std::vector<WORD> dialogTemplate =
      EmptyTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME);
  // WM_INITDIALOG arrives inside this call, so the controls exist and Form_Load has run before it
  // returns. The template lacks WS_VISIBLE, hence the ShowWindow below.
  window_ = CreateDialogIndirectParamA(static_cast<HINSTANCE>(instance_),
                                       reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                                       nullptr, ConfigurationProc, reinterpret_cast<LPARAM>(this));
  if (!window_) return false;
  ShowWindow(static_cast<HWND>(window_), SW_SHOW);
  return true;
}

void ConfigurationDialogWindow::Run() {
  MSG message{};
  // GetMessageA gives 0 for WM_QUIT and -1 for an error, and both leave the loop. Ended is looked
  // at between messages, so a handler that ends the program still returns normally first.
  while (!system_.Ended() && GetMessageA(&message, nullptr, 0, 0) > 0) {
    // IsDialogMessageA gives this modeless dialog its Tab, arrow, Enter and Escape keys; what it
    // has handled must not be dispatched a second time.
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
      // Set here, before Create receives the handle, because ShowControls and whatever Form_Load
      // calls on this object need it already.
      window_ = window;
      system_.SetOwner(window);
      const std::string caption(kConfigurationForm.Caption);
      SetWindowTextA(window, caption.c_str());
      SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
      SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
      CreateControls(window, kConfigurationForm, static_cast<HINSTANCE>(instance_), nullptr);
      PlaceForm(window, kConfigurationForm);
      program_.Configuration().Form_Load(*this);
      ShowControls();
      return TRUE;  // the first control takes the focus
    }
    case WM_COMMAND:
      // Notifications can still come once the program has ended, for instance when hiding the
      // window takes the focus away; they no longer reach the dialog's logic.
      if (!program_.Ended()) Command(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DRAWITEM:
      DrawSwatch(reinterpret_cast<const void*>(lParam));
      return TRUE;
    case WM_CLOSE:
      // Answering TRUE keeps the default handling, which would press Cancel, from running as well.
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
  const std::string_view name = control->Name;
  const HWND child = GetDlgItem(static_cast<HWND>(window_), id);
  if (control->Kind == ControlKind::kTextBox) {
    // A text box with neither name counts as the delay box, so another one in the form's table
    // would need its own case here.
    const TextBox box = name == "MinWidth"   ? TextBox::kMinWidth
                        : name == "MaxWidth" ? TextBox::kMaxWidth
                                             : TextBox::kDelay;
    // Comes with each edit. Returning before ShowControls leaves the text alone while the user
    // types; the LostFocus handlers run when the box is left.
    if (code == EN_CHANGE) {
      if (!updating_) dialog.SetText(box, WindowText(child));
      return;
    }
    if (code != EN_KILLFOCUS) return;
    if (box == TextBox::kMinWidth) dialog.MinWidth_LostFocus();
    if (box == TextBox::kMaxWidth) dialog.MaxWidth_LostFocus();
    if (box == TextBox::kDelay) dialog.txtDelay_LostFocus();
  } else if (control->Kind == ControlKind::kListBox) {
    if (code != LBN_SELCHANGE) return;
    dialog.SetListIndex(static_cast<std::int32_t>(SendMessageA(child, LB_GETCURSEL, 0, 0)));
  } else {
    // BN_CLICKED is 0, the code that Enter and Escape also produce through IsDialogMessageA, so
    // the keys run the same handlers as the mouse.
    if (code != BN_CLICKED) return;
    if (name == "RandomColors") dialog.RandomColors_Click();
    if (name == "StaticColors") dialog.StaticColors_Click();
    if (name == "picBG") dialog.picBG_Click();
    if (name == "picWall") dialog.picWall_Click();
    if (name == "picAhead") dialog.picAhead_Click();
    if (name == "picBack") dialog.picBack_Click();
    if (name == "btnAdd") dialog.btnAdd_Click();
    if (name == "btnRemove") dialog.btnRemove_Click();
    if (name == "cmdAbout") dialog.cmdAbout_Click();
    if (name == "cmdOK") dialog.cmdOK_Click();
    if (name == "CmdCancel") dialog.CmdCancel_Click();
  }
  if (!program_.Ended()) ShowControls();
}

// Shows the state of the controls that the dialog's logic holds.
void ConfigurationDialogWindow::ShowControls() {
  const auto window = static_cast<HWND>(window_);
  const ConfigurationControls& controls = program_.Configuration().Controls();
  const auto item = [&](std::string_view name) {
    const ControlSpec* control = kConfigurationForm.Find(name);
    return control ? GetDlgItem(window, ControlId(kConfigurationForm, *control)) : nullptr;
  };
  // SetWindowTextA makes an edit control send EN_CHANGE within the call. The flag stops Command
  // from storing that as typing by the user.
  updating_ = true;
  CheckDlgButton(window, GetDlgCtrlID(item("RandomColors")),
                 controls.RandomColors ? BST_CHECKED : BST_UNCHECKED);
  // CheckDlgButton does not clear the other button of the group, so both are set.
  CheckDlgButton(window, GetDlgCtrlID(item("StaticColors")),
                 controls.RandomColors ? BST_UNCHECKED : BST_CHECKED);
  for (const auto& [name, swatch] :
       {std::pair{"picBG", &controls.picBG}, std::pair{"picWall", &controls.picWall},
        std::pair{"picAhead", &controls.picAhead}, std::pair{"picBack", &controls.picBack}}) {
    HWND child = item(name);
    EnableWindow(child, swatch->Enabled ? TRUE : FALSE);
    InvalidateRect(child, nullptr, FALSE);
  }
  for (const auto& [name, text] :
       {std::pair{"MinWidth", &controls.MinWidth}, std::pair{"MaxWidth", &controls.MaxWidth},
        std::pair{"txtDelay", &controls.txtDelay}}) {
    HWND child = item(name);
    // Writing the text moves the caret to the start, so equal text is left alone.
    if (WindowText(child) != *text) SetWindowTextA(child, text->c_str());
  }
  HWND list = item("imgList");
  if (shownList_ != controls.imgList) {
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& entry : controls.imgList) {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    shownList_ = controls.imgList;
  }
  // Comes after the refill, which drops the selection. An index of -1 leaves nothing selected.
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(controls.ListIndex), 0);
  updating_ = false;
}

void ConfigurationDialogWindow::DrawSwatch(const void* drawItem) {
  const auto& draw = *static_cast<const DRAWITEMSTRUCT*>(drawItem);
  const ConfigurationControls& controls = program_.Configuration().Controls();
  const ControlSpec* control = ControlOf(kConfigurationForm, static_cast<int>(draw.CtlID));
  if (!control) return;
  const Swatch* swatch = control->Name == "picBG"      ? &controls.picBG
                         : control->Name == "picWall"  ? &controls.picWall
                         : control->Name == "picAhead" ? &controls.picAhead
                                                       : &controls.picBack;
  RECT rect = draw.rcItem;
  // BF_ADJUST shrinks rect to the inside of the edge, so the fill does not cover it.
  DrawEdge(draw.hDC, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // Color and COLORREF share the layout 0x00BBGGRR: red 255 with blue 1 is 0x0100FF. The brush is
  // deleted after use, or each repaint would use up another GDI object.
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(swatch->BackColor & 0xFFFFFF));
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
      // Filled in before Form_Load, which receives about_ and may need the window for calls such
      // as SetTopmost.
      about_.Window = window;
      CreateControls(window, kAboutForm, static_cast<HINSTANCE>(instance_),
                     static_cast<HICON>(icon_));
      PlaceForm(window, kAboutForm);
      about.Form_Load(about_);
      SetWindowTextA(window, about.Caption().c_str());
      for (const ControlSpec& control : kAboutForm.Controls) {
        if (control.Kind != ControlKind::kLabel) continue;
        const std::string text(about.Text(control.Name));
        SetDlgItemTextA(window, ControlId(kAboutForm, control), text.c_str());
      }
      return TRUE;
    }
    case WM_COMMAND:
      // Enter, Escape and the close box press OK.
      if (LOWORD(wParam) == kIdOk || LOWORD(wParam) == kIdCancel) about.cmdOK_Click();
      return TRUE;
    default:
      return FALSE;
  }
}

std::optional<Color> ConfigurationDialogWindow::ChooseColorA(Color initial, std::uint32_t flags) {
  CHOOSECOLORA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = static_cast<HWND>(window_);
  // Serves as the starting colour only if the caller's flags contain CC_RGBINIT.
  request.rgbResult = static_cast<COLORREF>(initial & 0xFFFFFF);
  // The dialog writes the user's custom colours back into this array, so the next call offers them
  // again.
  request.lpCustColors = customColors;
  request.Flags = flags;
  // The leading :: picks the Windows function instead of this method. Cancel and failure both give
  // nothing.
  if (!::ChooseColorA(&request)) return std::nullopt;
  return static_cast<Color>(request.rgbResult & 0xFFFFFF);
}

std::optional<std::string> ConfigurationDialogWindow::GetOpenFileNameA(
    const OpenFileRequest& request) {
  // The filter's pairs as the dialog takes them: NUL-separated, ending in two NULs.
  std::string filter = request.Filter;
  // "Pictures|*.bmp" becomes "Pictures", NUL, "*.bmp" and then two NULs; the double NUL is how the
  // dialog finds the end of the list.
  std::replace(filter.begin(), filter.end(), '|', '\0');
  filter.append(2, '\0');
  // MAX_PATH is 260, so the buffer holds 1040 bytes. Its first byte is NUL, so the name field
  // starts empty; a path that does not fit makes the call fail.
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
