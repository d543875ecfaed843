#include "ui/main_frm.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <optional>

#include "core/install_folder.h"
#include "core/texts.h"
#include "engine/install_sequence.h"
#include "engine/own_package_file.h"
#include "setup/default_install_folder.h"
#include "setup/exit_codes.h"
#include "setup/settings.h"
#include "ui/application.h"
#include "win/file_version.h"
#include "win/files.h"
#include "win/message_box.h"
#include "win/module.h"
#include "win/text.h"
#include "win/wic_picture.h"

namespace zandor::ui {

TMain_Frm* Main_Frm = nullptr;

namespace {

constexpr UINT_PTR kTimer1 = 1;
// Short, so a silent install starts as soon as the message loop runs.
constexpr UINT kTimer1IntervalMs = 10;

// Controls lie in the coordinates of their page. The page's display area is
// the tab control's, widened by 6 pixels: it starts 2 pixels above and left of
// the window's corner. Page 1 follows the form's description; the pictures of
// pages 3 to 5 lie at (2, 2), so they cover the window exactly.
constexpr int kPageWidth = 680;
constexpr int kPageHeight = 480;
constexpr int kCloseButtonSize = 15;
constexpr int kCloseButtonLeft = 661;
constexpr int kArtLeft = 2;
constexpr int kArtTop = 2;
// The skin's frame colour: what shows where a page's picture leaves the
// window uncovered (page 1's picture lies 2 pixels higher than the window).
constexpr TColor kPageGround = 0x863A3D;  // RGB 61, 58, 134

TFont CaptionFont(int height, TFontStyles style) {
  TFont font;
  font.Height = height;
  font.Color = clWhite;
  font.Style = style;
  return font;
}

// Answered, so tools outside the process can tell what the wizard shows and
// does: with wparam 0, the selected page (low word) and page 1's layout (high
// word); with wparam 1, the install sequence's phase + 1, or 0 before it ran.
UINT WizardStateMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"zandor.wizard.state");
  return message;
}

Picture LoadSkin(const char* name) { return win::LoadPictureResource(::GetModuleHandleW(nullptr), name); }

}  // namespace

std::string BrowseForFolder(const std::string& title, TForm& owner) {
  // Through the W functions the folder reaches us whole, whatever the
  // system's code page and however long it is.
  const std::wstring wide_title = win::Wide(title);
  BROWSEINFOW info{};
  info.hwndOwner = owner.Handle();
  info.lpszTitle = wide_title.c_str();
  PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info);
  if (item == nullptr) return {};
  std::wstring path(32768, L'\0');  // the longest path the system names
  const bool has_path = ::SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  ::CoTaskMemFree(item);
  return has_path ? win::Narrow(path.c_str()) : std::string{};
}

TMain_Frm::TMain_Frm() {
  width_ = kPageWidth;
  height_ = kPageHeight;
  caption_ = texts::kAppTitle;
  // A player can put a long install aside: minimise from the taskbar.
  BorderIcons = biSystemMenu | biMinimize;
}

TMain_Frm::~TMain_Frm() = default;

std::string TMain_Frm::DefaultInstallFolder() { return zandor::DefaultInstallFolder(); }

std::string TMain_Frm::SetupPathText() const { return SetupPath_edt->Text(); }

void TMain_Frm::SetSetupPathText(const std::string& text) { SetupPath_edt->SetText(text); }

void TMain_Frm::CreateComponents() {
  // The page control is one pixel wider and taller than the client area.
  PageControl1 = std::make_unique<TPageControl>();
  PageControl1->CreateHandle(Handle(), 0, 0, kPageWidth + 1, kPageHeight + 1);
  TabSheet1 = PageControl1->AddPage();
  TabSheet2 = PageControl1->AddPage();
  TabSheet3 = PageControl1->AddPage();
  TabSheet4 = PageControl1->AddPage();
  TabSheet5 = PageControl1->AddPage();
  for (int i = 0; i < PageControl1->PageCount(); ++i) PageControl1->Page(i)->SetColor(kPageGround);
  CreatePage1();
  CreatePage3();
  CreatePage4();
  CreatePage5();
}

TQzButton* TMain_Frm::CreateCloseButton(TSurface* page, int left, TNotifyEvent on_click) {
  auto* button = page->CreateControl<TQzButton>();
  button->Load({.Left = left,
                .Top = 8,
                .Width = kCloseButtonSize,
                .Height = kCloseButtonSize,
                .ButtonLayout = blImage,
                .ButtonStyle = bsFlat,
                .Down = false,
                .OneImage = true});
  button->OnClick = std::move(on_click);
  // Tab reaches the corner close button after the page's other controls.
  button->TabOrder = 1;
  button->AccessibleName = texts::kCloseName;
  return button;
}

TQzButton* TMain_Frm::CreateMediumButton(TSurface* page, int left, int top, const char* caption,
                                         TNotifyEvent on_click) {
  auto* button = page->CreateControl<TQzButton>();
  button->Load({.Left = left,
                .Top = top,
                .Width = 120,
                .Height = 40,
                .ButtonLayout = blImage,
                .ButtonStyle = bsFlat,
                .Down = false,
                .ShowCaption = true,
                .Alignment = taCenter,
                .Font = CaptionFont(-14, 0),
                .Caption = caption,
                .OneImage = true});
  button->OnClick = std::move(on_click);
  return button;
}

void TMain_Frm::CreatePage1() {
  Image2 = TabSheet1->CreateControl<TAnimatedImage>();
  Image2->SetBounds(2, 0, kPageWidth, kPageHeight);
  Image2->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { Image1MouseMove(s, shift, x, y); };

  QzButton1 = TabSheet1->CreateControl<TQzButton>();
  QzButton1->Load({.Left = 168,
                   .Top = 384,
                   .Width = 270,
                   .Height = 68,
                   .ButtonLayout = blImage,
                   .ButtonStyle = bsFlat,
                   .Down = false,
                   .ShowCaption = true,
                   .GroupID = 0,
                   .Alignment = taCenter,
                   .Font = CaptionFont(-16, fsBold),
                   .Caption = texts::kOneClickCaption,
                   .Number = 0,
                   .OneImage = true});
  QzButton1->OnClick = [this](TObject* s) { QzButton1Click(s); };
  QzButton2 = TabSheet1->CreateControl<TQzButton>();
  QzButton2->Load({.Left = 441,
                   .Top = 419,
                   .Width = 56,
                   .Height = 24,
                   .ButtonLayout = blImage,
                   .ButtonStyle = bsFlat,
                   .Down = false,
                   .ShowCaption = true,
                   .GroupID = 0,
                   .Alignment = taCenter,
                   .Font = CaptionFont(-13, 0),
                   .Caption = texts::kCustomCaption,
                   .Number = 0,
                   .OneImage = true});
  QzButton2->OnClick = [this](TObject* s) { QzButton2Click(s); };

  // The custom layout: the folder box and its browse button above the buttons.
  SetupPath_edt = std::make_unique<TEdit>();
  SetupPath_edt->CreateHandle(TabSheet1->Handle(), 168, 346, 206, 24);
  SetupPath_edt->SetFont(TFont{});
  SetupPath_edt->SetText(DefaultInstallFolder());
  SetupPath_edt->AccessibleName = texts::kInstallPathName;
  QzButton3 = TabSheet1->CreateControl<TQzButton>();
  QzButton3->Load({.Left = 382,
                   .Top = 346,
                   .Width = 56,
                   .Height = 24,
                   .ButtonLayout = blImage,
                   .ButtonStyle = bsFlat,
                   .Down = false,
                   .ShowCaption = true,
                   .Alignment = taCenter,
                   .Font = CaptionFont(-13, 0),
                   .Caption = texts::kBrowseCaption,
                   .OneImage = true});
  QzButton3->OnClick = [this](TObject* s) { QzButton3Click(s); };

  // The installing layout.
  RzProgressBar1 = TabSheet1->CreateControl<TProgressBar>();
  RzProgressBar1->SetBounds(120, 412, 440, 12);
  RzProgressBar1->AccessibleName = texts::kInstallingText;

  // The corner close button cancels, so it also stops an install under way.
  QzButton8 = CreateCloseButton(TabSheet1, kCloseButtonLeft, [this](TObject* s) { QzButton6Click(s); });
}

void TMain_Frm::CreatePage3() {
  Image3 = TabSheet3->CreateControl<TImage>();
  Image3->Load({.Left = kArtLeft, .Top = kArtTop, .AutoSize = true});
  Label3 = TabSheet3->CreateControl<TLabel>();
  // Text and progress lie on the background's glass plate.
  Label3->Load(
      {.Left = 122, .Top = 242, .Font = CaptionFont(-14, 0), .Caption = texts::kInstallingText, .Transparent = true});
  RzProgressBar2 = TabSheet3->CreateControl<TProgressBar>();
  RzProgressBar2->SetBounds(122, 278, 440, 12);
  RzProgressBar2->AccessibleName = texts::kInstallingText;
  QzButton6 = CreateMediumButton(TabSheet3, 282, 402, texts::kCancelCaption, [this](TObject* s) { QzButton6Click(s); });
  QzButton9 = CreateCloseButton(TabSheet3, kCloseButtonLeft, [this](TObject* s) { QzButton6Click(s); });
}

void TMain_Frm::CreatePage4() {
  Image4 = TabSheet4->CreateControl<TImage>();
  Image4->Load({.Left = kArtLeft, .Top = kArtTop, .AutoSize = true});
  RzCheckBox1 = TabSheet4->CreateControl<TQzCheckBox>();
  RzCheckBox1->Load({.Left = 277,
                     .Top = 352,
                     .Width = 140,
                     .Height = 18,
                     .Checked = false,
                     .Font = CaptionFont(-13, 0),
                     .Caption = texts::kAutoRunCaption});
  QzButton5 = TabSheet4->CreateControl<TQzButton>();
  QzButton5->Load({.Left = 207,
                   .Top = 386,
                   .Width = 270,
                   .Height = 68,
                   .ButtonLayout = blImage,
                   .ButtonStyle = bsFlat,
                   .Down = false,
                   .ShowCaption = true,
                   .Alignment = taCenter,
                   .Font = CaptionFont(-16, fsBold),
                   .Caption = texts::kStartGameCaption,
                   .OneImage = true});
  QzButton5->OnClick = [this](TObject* s) { QzButton5Click(s); };
  QzButton10 = CreateCloseButton(TabSheet4, kCloseButtonLeft, [this](TObject* s) { btncloseClick(s); });
}

void TMain_Frm::CreatePage5() {
  // The over-the-top page fills the top-left 462 x 319 of the page.
  Image7 = TabSheet5->CreateControl<TImage>();
  Image7->Load({.Left = kArtLeft, .Top = kArtTop, .AutoSize = true});
  const TFont text = CaptionFont(-14, 0);
  Label6 = TabSheet5->CreateControl<TLabel>();
  // The texts lie on the background's plate, the buttons below it.
  Label6->Load({.Left = 82,
                .Top = 124,
                .Font = CaptionFont(-16, fsBold),
                .Caption = texts::kClientRunningText,
                .Transparent = true});
  Label11 = TabSheet5->CreateControl<TLabel>();
  Label11->Load({.Left = 82, .Top = 156, .Font = text, .Caption = texts::kNewVersionCaption, .Transparent = true});
  Label1 = TabSheet5->CreateControl<TLabel>();
  Label1->Load({.Left = 172, .Top = 156, .Font = text, .Transparent = true});
  Label12 = TabSheet5->CreateControl<TLabel>();
  Label12->Load(
      {.Left = 82, .Top = 182, .Font = text, .Caption = texts::kInstalledVersionCaption, .Transparent = true});
  Label2 = TabSheet5->CreateControl<TLabel>();
  Label2->Load({.Left = 172, .Top = 182, .Font = text, .Transparent = true});
  QzButton13 =
      CreateMediumButton(TabSheet5, 82, 248, texts::kUpdateNowCaption, [this](TObject* s) { U8Button5Click(s); });
  QzButton15 =
      CreateMediumButton(TabSheet5, 264, 248, texts::kStartOldCaption, [this](TObject* s) { QzButton15Click(s); });
  QzButton14 = CreateCloseButton(TabSheet5, 440, [this](TObject* s) { btncloseClick(s); });
}

bool TMain_Frm::DirectLaunch() { return GameInfo.SetupMode == "2" || OverwriteMode; }

void TMain_Frm::FormCreate() {
  CreateComponents();
  SetLayoutMode(lmOneClick);
  // WOW64 redirection off, the user id read and the start report sent.
  TempUserName = engine::BeginInstallRun(GameInfo.AreaId);
  // Every window of the framework paints through an off-screen buffer already.
  PreparePageControl();
  if (OverwriteMode && ClientWasRunning) {
    SetSize(462, 319);
    SelectPage(4);
  }
  Label1->SetCaption(PackageVersion);
  Label2->SetCaption(InstalledVersion);
  ::SetTimer(Handle(), kTimer1, kTimer1IntervalMs, nullptr);
}

void TMain_Frm::ApplySkin() {
  if (skin_applied_) return;
  skin_applied_ = true;
  const Picture main = LoadSkin("BUTTON_MAIN");
  const Picture small = LoadSkin("BUTTON_SMALL");
  const Picture medium = LoadSkin("BUTTON_MEDIUM");
  const Picture close = LoadSkin("BUTTON_CLOSE");
  for (TQzButton* button : {QzButton1, QzButton5}) button->SetImage(main);
  for (TQzButton* button : {QzButton2, QzButton3}) button->SetImage(small);
  for (TQzButton* button : {QzButton6, QzButton13, QzButton15}) button->SetImage(medium);
  for (TQzButton* button : {QzButton8, QzButton9, QzButton10, QzButton14}) button->SetImage(close);
  RzCheckBox1->SetCheckImage(LoadSkin("CHECKBOX_CHECKED"));
  RzCheckBox1->SetUnCheckImage(LoadSkin("CHECKBOX"));
  const Picture track = LoadSkin("PROGRESS_TRACK");
  const Picture fill = LoadSkin("PROGRESS_FILL");
  RzProgressBar1->SetPictures(track, fill);
  RzProgressBar2->SetPictures(track, fill);
  Image3->SetPicture(LoadSkin("PAGE3_BACKGROUND"));
  Image4->SetPicture(LoadSkin("PAGE4_BACKGROUND"));
  Image7->SetPicture(LoadSkin("PAGE5_BACKGROUND"));
  const win::ResourceBytes gif = win::LoadRcData(::GetModuleHandleW(nullptr), "PAGE1_BACKGROUND");
  Image2->SetAnimation(std::make_unique<GifAnimation>(gif.data, gif.size));
  Image2->SetPlaying(PageIndex() == 0);
}

void TMain_Frm::PreparePageControl() {
  OldPageControlWndProc = PageControl1->WindowProc;
  PageControl1->WindowProc = [this](TMessage& message) { PageControlWindowProc(message); };
  PageControl1->Realign();
  // The tab control holds no tab items: no tab can show.
  SelectPage(0);
}

void TMain_Frm::PageControlWindowProc(TMessage& message) {
  OldPageControlWndProc(message);
  // Widen the display area over the tab control's frame, so a page covers
  // the whole control.
  if (message.Msg == TCM_ADJUSTRECT && message.WParam == 0)
    ::InflateRect(reinterpret_cast<RECT*>(message.LParam), 6, 6);
}

void TMain_Frm::SelectPage(int index) {
  PageControl1->SetActivePageIndex(index);
  // The animation costs nothing while its page is out of sight.
  Image2->SetPlaying(index == 0);
}

void TMain_Frm::SetLayoutMode(int mode) {
  layout_mode_ = mode;
  QzButton1->SetVisible(mode != lmInstalling);
  QzButton2->SetVisible(mode != lmInstalling);
  QzButton1->SetCaption(mode == lmCustom ? texts::kStartInstallCaption : texts::kOneClickCaption);
  QzButton2->SetCaption(mode == lmCustom ? texts::kBackCaption : texts::kCustomCaption);
  SetupPath_edt->SetVisible(mode == lmCustom);
  QzButton3->SetVisible(mode == lmCustom);
  RzProgressBar1->SetVisible(mode == lmInstalling);
}

LRESULT TMain_Frm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kTimer1) {
    Timer1Timer();
    return 0;
  }
  // The skin is decoded as the window is about to be seen for the first
  // time, so the window is never seen half made, and a run that never shows
  // it decodes nothing.
  if (message == WM_SHOWWINDOW && wparam) ApplySkin();
  if (message == WizardStateMessage()) {
    if (wparam == 1) return sequence_started_ ? static_cast<LRESULT>(phase_) + 1 : 0;
    return MAKELRESULT(PageIndex(), layout_mode_);
  }
  return TForm::HandleMessage(message, wparam, lparam);
}

TQzButton* TMain_Frm::MainButton() const {
  switch (PageIndex()) {
    case 0:
      return QzButton1;  // hidden while page 1 shows the install's progress
    case 3:
      return QzButton5;
    case 4:
      return QzButton13;
    default:
      return nullptr;  // the installing page's only button cancels: not on Enter
  }
}

TQzButton* TMain_Frm::PageCloseButton() const {
  switch (PageIndex()) {
    case 0:
      return QzButton8;
    case 2:
      return QzButton9;
    case 3:
      return QzButton10;
    case 4:
      return QzButton14;
    default:
      return nullptr;
  }
}

bool TMain_Frm::DialogKey(UINT key) {
  TQzButton* button = key == VK_RETURN ? MainButton() : key == VK_ESCAPE ? PageCloseButton() : nullptr;
  // Exactly what a click on the button does, and only when it could be clicked.
  if (button == nullptr || !button->Visible() || !button->Enabled()) return false;
  button->Click();
  return true;
}

void TMain_Frm::Image1MouseMove(TObject*, TShiftState shift, int, int) {
  // A drag, not a hover: only with the left button held does the window
  // follow the mouse, as it does when its caption bar is dragged.
  if ((shift & ssLeft) == 0 || ::IsZoomed(Handle())) return;
  ::ReleaseCapture();
  ::SendMessageW(Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void TMain_Frm::QzButton1Click(TObject* sender) {
  if (layout_mode_ == lmCustom) {
    // A folder the user typed is checked and normalised before it is used.
    QzButton4Click(sender);
    return;
  }
  SetLayoutMode(lmInstalling);
  // The sequence holds the thread for its first second: show the progress
  // bar now rather than at the extraction's first message pump.
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  RunInstallSequence();
}

void TMain_Frm::QzButton2Click(TObject*) {
  SetLayoutMode(QzButton2->Caption() == texts::kCustomCaption ? lmCustom : lmOneClick);
}

void TMain_Frm::QzButton3Click(TObject*) {
  const std::string folder = BrowseForFolder("", *this);
  if (!folder.empty()) SetSetupPathText(folder);
}

void TMain_Frm::U8WinButton5Click(TObject* sender) { QzButton3Click(sender); }

void TMain_Frm::ShowPathError() {
  win::ShowMessageBox(Handle(), win::Utf8From936(texts::kPathErrorText), win::Utf8From936(texts::kPathErrorCaption),
                      MB_OK | MB_ICONWARNING);
}

void TMain_Frm::QzButton4Click(TObject*) {
  const std::string folder = NormalizeInstallFolder(SetupPathText());
  // Only an absolute folder with a drive, named as Windows keeps it, is made:
  // a relative one would land below the installer's working folder. A tree
  // that cannot be made whole leaves no empty folders behind.
  if (!IsUsableInstallFolder(folder) || !win::ForceDirectories(folder)) {
    ShowPathError();
    return;
  }
  SetSetupPathText(folder);
  SelectPage(2);
  Application().ProcessMessages();
  RunInstallSequence();
}

void TMain_Frm::QzButton5Click(TObject*) { FinishAndLaunch(); }

void TMain_Frm::U8WinButton1Click(TObject*) { FinishAndLaunch(); }

void TMain_Frm::QzButton6Click(TObject*) {
  Aborted = true;
  Close();
}

void TMain_Frm::QzButton7Click(TObject*) { SelectPage(0); }

void TMain_Frm::U8Button5Click(TObject*) {
  QzButton13->SetEnabled(false);
  QzButton13->Repaint();
  Application().ProcessMessages();
  SetSetupPathText(InstalledDir);
  RunInstallSequence();
}

void TMain_Frm::btncloseClick(TObject*) { Close(); }

void TMain_Frm::ShowProgress(int percent) {
  RzProgressBar1->SetPercent(percent);
  RzProgressBar2->SetPercent(percent);
}

std::string TMain_Frm::ReadVersionText(std::string_view file_name) { return win::ReadVersionTextOf(file_name); }

void TMain_Frm::Timer1Timer() {
  ::KillTimer(Handle(), kTimer1);
  if (GameInfo.SetupMode == "2") {
    // A silent run installs into the initial folder, even over an older copy.
  } else if (OverwriteMode) {
    SetSetupPathText(InstalledDir);
  } else {
    return;
  }
  RunInstallSequence();
}

void TMain_Frm::RunInstallSequence() {
  engine::InstallJob job;
  std::optional<engine::OwnPackageFile> package;
  try {
    job.source = &package.emplace(::GetModuleHandleW(nullptr));
  } catch (const std::exception&) {
    // No package: the sequence finds it damaged.
  }
  job.install_path = [this] { return SetupPathText(); };
  job.area_id = GameInfo.AreaId;
  job.user_name = TempUserName;
  job.hidden = DirectLaunch();
  job.owner = Handle();
  job.aborted = [this] { return Aborted; };
  job.progress = [this](int percent) { ShowProgress(percent); };
  job.process_messages = [] { Application().ProcessMessages(); };
  job.phase = [this](engine::InstallPhase phase) {
    phase_ = phase;
    sequence_started_ = true;
  };
  job.show_failure = [this](const std::string& text) {
    win::ShowMessageBox(Handle(), text, win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONEXCLAMATION);
  };
  ShowOutcome(engine::RunInstallSequence(job));
}

void TMain_Frm::ShowOutcome(const engine::InstallResult& result) {
  const int exit_code = engine::ExitCodeOf(result.outcome);
  switch (result.outcome) {
    case engine::InstallOutcome::kCancelled:
      return;  // the cancel closed the window already
    case engine::InstallOutcome::kPackageDamaged:
      if (!DirectLaunch())
        win::ShowMessageBox(Handle(), win::Utf8From936(texts::kDamagedPackageText),
                            win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONERROR);
      EndRunWith(exit_code);
      return;
    case engine::InstallOutcome::kStepFailed:
      if (DirectLaunch()) {
        EndRunWith(exit_code);
        return;
      }
      // The wizard stays; a close from here on ends with the step's code.
      Application().SetExitCode(exit_code);
      win::ShowMessageBox(Handle(), result.error, win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONERROR);
      return;
    case engine::InstallOutcome::kInstalled:
    case engine::InstallOutcome::kFilesNotWritten:
      if (DirectLaunch()) {
        EndRunWith(exit_code);
        return;
      }
      Application().SetExitCode(exit_code);
      SelectPage(3);
      return;
  }
}

void TMain_Frm::FinishAndLaunch() {
  engine::FinishAndLaunch(SetupPathText(), RzCheckBox1->Checked(), Handle());
  Close();
}

void TMain_Frm::QzButton15Click(TObject*) {
  const std::wstring exe = win::Wide(InstalledDir + "zandor.exe");
  // The result is not looked at: the installer ends either way.
  ::ShellExecuteW(Handle(), L"Open", exe.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  Close();
}

void TMain_Frm::EndRunWith(int exit_code) {
  Application().SetExitCode(exit_code);
  Close();
}

}  // namespace zandor::ui
