#include "ui/main_frm.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <exception>
#include <optional>

#include "core/install_folder.h"
#include "core/texts.h"
#include "engine/disk_space.h"
#include "engine/install_sequence.h"
#include "engine/own_package_file.h"
#include "ui/application.h"
#include "ui/scale.h"
#include "ui/skin_picture.h"
#include "ui/ui_lock.h"
#include "win/files.h"
#include "win/message_box.h"
#include "win/module.h"
#include "win/text.h"
#include "win/wic_picture.h"
#include "win/wow64_redirection.h"

namespace zandor::ui {

namespace {

// Controls lie in the coordinates of their page. The page's display area is
// the tab control's, widened by 6 pixels: it starts 2 pixels above and left of
// the window's corner. Page 1 follows the form's description; the pictures of
// pages 3 and 4 lie at (2, 2), so they cover the window exactly.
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

}  // namespace

std::string BrowseForFolder(const std::string& title, TForm& owner) {
  // Through the W functions the folder reaches us whole, whatever the
  // system's code page and however long it is.
  const std::wstring wide_title = win::Wide(title);
  BROWSEINFOW info{};
  info.hwndOwner = owner.Handle();
  info.lpszTitle = wide_title.c_str();
  win::ExpectRedirectionOn("SHBrowseForFolder");
  PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info);
  if (item == nullptr) return {};
  std::wstring path(32768, L'\0');  // the longest path the system names
  const bool has_path = ::SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  ::CoTaskMemFree(item);
  return has_path ? win::Narrow(path.c_str()) : std::string{};
}

TMain_Frm::TMain_Frm(WizardInputs inputs) : inputs_(std::move(inputs)) {
  width_ = kPageWidth;
  height_ = kPageHeight;
  caption_ = texts::kAppTitle;
  // A player can put a long install aside: minimise from the taskbar.
  BorderIcons = biSystemMenu | biMinimize;
}

TMain_Frm::~TMain_Frm() {
  // While the controls are whole: a run waiting for an answer gets it here.
  worker_.Stop();
  worker_.Wait();
}

void TMain_Frm::CreateComponents() {
  // The page control is one pixel wider and taller than the client area.
  PageControl1 = std::make_unique<TPageControl>();
  PageControl1->CreateHandle(Handle(), 0, 0, kPageWidth + 1, kPageHeight + 1);
  TabSheet1 = PageControl1->AddPage();
  TabSheet2 = PageControl1->AddPage();
  TabSheet3 = PageControl1->AddPage();
  TabSheet4 = PageControl1->AddPage();
  for (int i = 0; i < PageControl1->PageCount(); ++i) PageControl1->Page(i)->SetColor(kPageGround);
  CreatePage1();
  CreatePage3();
  CreatePage4();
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
  SetupPath_edt->SetText(inputs_.default_folder);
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
  Image3->Load({.Left = kArtLeft, .Top = kArtTop, .Width = kPageWidth, .Height = kPageHeight, .AutoSize = true});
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
  Image4->Load({.Left = kArtLeft, .Top = kArtTop, .Width = kPageWidth, .Height = kPageHeight, .AutoSize = true});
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

void TMain_Frm::FormCreate() {
  CreateComponents();
  SetLayoutMode(lmOneClick);
  // The user id read and the start report sent.
  user_name_ = engine::BeginInstallRun(inputs_.area_id);
  // Every window of the framework paints through an off-screen buffer already.
  PreparePageControl();
}

void TMain_Frm::ApplySkin() {
  if (skin_dpi_ == Dpi()) return;
  const bool first = skin_dpi_ == 0;
  skin_dpi_ = Dpi();
  const auto LoadSkin = [this](const char* name) {
    return LoadSkinPicture(::GetModuleHandleW(nullptr), name, skin_dpi_);
  };
  // What the start page shows now; the other pages' pictures when a page is
  // first shown (again for the new scale where they were made already).
  const Picture small = LoadSkin("BUTTON_SMALL");
  const Picture close = LoadSkin("BUTTON_CLOSE");
  QzButton1->SetImage(LoadSkin("BUTTON_MAIN"));
  for (TQzButton* button : {QzButton2, QzButton3}) button->SetImage(small);
  for (TQzButton* button : {QzButton8, QzButton9, QzButton10}) button->SetImage(close);
  const Picture track = LoadSkin("PROGRESS_TRACK");
  const Picture fill = LoadSkin("PROGRESS_FILL");
  RzProgressBar1->SetPictures(track, fill);
  RzProgressBar2->SetPictures(track, fill);
  for (int page : {2, 3})
    if (page_skin_dpi_[page] != 0 || PageIndex() == page) ApplyPageSkin(page);
  // The animation is drawn at 1x and 2x; the control scales the one it has
  // down to the window's scale, so it changes only between 1x and 2x.
  const HMODULE module = ::GetModuleHandleW(nullptr);
  std::optional<win::ResourceBytes> gif;
  int art_scale = 1;
  if (skin_dpi_ > kDesignDpi) {
    gif = win::FindRcData(module, "PAGE1_BACKGROUND_2X");
    if (gif) art_scale = 2;
  }
  if (!first && art_scale == Image2->ArtScale()) return;
  if (!gif) gif = win::LoadRcData(module, "PAGE1_BACKGROUND");
  Image2->SetAnimation(std::make_unique<GifAnimation>(gif->data, gif->size), art_scale);
  UpdateAnimation();
}

void TMain_Frm::ApplyPageSkin(int index) {
  if (skin_dpi_ == 0 || page_skin_dpi_[index] == skin_dpi_) return;
  page_skin_dpi_[index] = skin_dpi_;
  const auto LoadSkin = [this](const char* name) {
    return LoadSkinPicture(::GetModuleHandleW(nullptr), name, skin_dpi_);
  };
  if (index == 2) {
    QzButton6->SetImage(LoadSkin("BUTTON_MEDIUM"));
    Image3->SetPicture(LoadSkin("PAGE3_BACKGROUND"));
  } else if (index == 3) {
    QzButton5->SetImage(LoadSkin("BUTTON_MAIN"));
    RzCheckBox1->SetCheckImage(LoadSkin("CHECKBOX_CHECKED"));
    RzCheckBox1->SetUnCheckImage(LoadSkin("CHECKBOX"));
    Image4->SetPicture(LoadSkin("PAGE4_BACKGROUND"));
  }
}

void TMain_Frm::DpiChanged() {
  // Pictures already shown are drawn again for the new scale.
  if (skin_dpi_ != 0) ApplySkin();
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
  if (index == 2 || index == 3) ApplyPageSkin(index);
  PageControl1->SetActivePageIndex(index);
  UpdateAnimation();
}

void TMain_Frm::UpdateAnimation() {
  // The animation costs nothing while its page is out of sight, and it holds
  // still under the install's progress: the install's thread has the
  // processor to itself.
  Image2->SetPlaying(PageIndex() == 0 && layout_mode_ != lmInstalling);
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
  UpdateAnimation();
}

LRESULT TMain_Frm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case InstallWorker::kPhaseMessage:
      phase_ = static_cast<engine::InstallPhase>(wparam);
      sequence_started_ = true;
      return 0;
    case InstallWorker::kProgressMessage:
      ShowProgress(static_cast<int>(wparam));
      return 0;
    case InstallWorker::kFailureMessage:
      return AskAboutUnwritten(*reinterpret_cast<const std::vector<std::string>*>(lparam)) ? 1 : 0;
    case InstallWorker::kEndMessage:
      worker_.Wait();  // ended already: the result is whole
      ShowOutcome(worker_.Result());
      return 0;
    default:
      break;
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
  // The system's move loop runs until the button is let go; meanwhile the
  // UI is free for the animation's clock, and this window's messages take
  // the lock as they come.
  UiLock::LetGo drag;
  ::SendMessageW(Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void TMain_Frm::QzButton1Click(TObject* sender) {
  if (layout_mode_ == lmCustom) {
    // A folder the user typed is checked and normalised before it is used.
    QzButton4Click(sender);
    return;
  }
  SetLayoutMode(lmInstalling);
  RunInstallSequence();
}

void TMain_Frm::QzButton2Click(TObject*) { SetLayoutMode(layout_mode_ == lmCustom ? lmOneClick : lmCustom); }

void TMain_Frm::QzButton3Click(TObject*) {
  const std::string folder = BrowseForFolder("", *this);
  if (!folder.empty()) SetupPath_edt->SetText(folder);
}

void TMain_Frm::ShowPathError() {
  win::ShowMessageBox(Handle(), win::Utf8From936(texts::kPathErrorText), win::Utf8From936(texts::kPathErrorCaption),
                      MB_OK | MB_ICONWARNING);
}

void TMain_Frm::QzButton4Click(TObject*) {
  const std::string folder = NormalizeInstallFolder(SetupPath_edt->Text());
  // Only an absolute folder with a drive, named as Windows keeps it, is made:
  // a relative one would land below the installer's working folder. A tree
  // that cannot be made whole leaves no empty folders behind.
  if (!IsUsableInstallFolder(folder) || !win::ForceDirectories(folder)) {
    ShowPathError();
    return;
  }
  SetupPath_edt->SetText(folder);
  SelectPage(2);
  RunInstallSequence();
}

void TMain_Frm::QzButton5Click(TObject*) { FinishAndLaunch(); }

void TMain_Frm::QzButton6Click(TObject*) {
  // The run stops within a piece of a file and removes what it staged; the
  // program ends once it has.
  worker_.Stop();
  Close();
}

void TMain_Frm::btncloseClick(TObject*) { Close(); }

void TMain_Frm::ShowProgress(int percent) {
  RzProgressBar1->SetPercent(percent);
  RzProgressBar2->SetPercent(percent);
}

void TMain_Frm::RunInstallSequence() {
  if (worker_.Started()) return;  // one run per wizard
  engine::InstallJob job;
  job.request = {.folder = SetupPath_edt->Text(), .area_id = inputs_.area_id, .hidden = false};
  job.user_name = user_name_;
  job.owner = Handle();
  std::unique_ptr<PackageSource> package;
  try {
    package = std::make_unique<engine::OwnPackageFile>(::GetModuleHandleW(nullptr));
  } catch (const std::exception&) {
    // No package: the sequence finds it damaged.
  }
  worker_.Start(Handle(), std::move(job), std::move(package));
}

bool TMain_Frm::AskAboutUnwritten(const std::vector<std::string>& texts) {
  // After a cancel nobody is asked any more.
  if (worker_.StopAsked()) return false;
  // One box for them all: the first ones, and how many more.
  constexpr std::size_t kListed = 10;
  std::string text = win::Utf8From936(texts::kUnwrittenQuestionText);
  for (std::size_t i = 0; i < texts.size() && i < kListed; ++i) text.append("\n").append(texts[i]);
  if (texts.size() > kListed)
    text.append("\n")
        .append(win::Utf8From936(texts::kMoreFilesBefore))
        .append(std::to_string(texts.size() - kListed))
        .append(win::Utf8From936(texts::kMoreFilesAfter));
  return win::ShowMessageBox(Handle(), text, win::Utf8From936(texts::kSystemPromptCaption),
                             MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY;
}

void TMain_Frm::ShowOutcome(const engine::InstallResult& result) {
  const int exit_code = engine::ExitCodeOf(result.outcome);
  switch (result.outcome) {
    case engine::InstallOutcome::kCancelled:
      return;  // the cancel closed the window already
    case engine::InstallOutcome::kPackageDamaged:
      win::ShowMessageBox(Handle(), win::Utf8From936(texts::kDamagedPackageText),
                          win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONERROR);
      Application().SetExitCode(exit_code);
      Close();
      return;
    case engine::InstallOutcome::kNotEnoughSpace:
      // The wizard stays, as after a failed step, and says how much is
      // needed and free.
      Application().SetExitCode(exit_code);
      win::ShowMessageBox(Handle(),
                          std::string(win::Utf8From936(texts::kNotEnoughSpaceText))
                              .append("\n")
                              .append(win::Utf8From936(texts::kSpaceNeededLabel))
                              .append(engine::SizeText(result.space_needed))
                              .append("\n")
                              .append(win::Utf8From936(texts::kSpaceFreeLabel))
                              .append(engine::SizeText(result.space_free)),
                          win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONERROR);
      return;
    case engine::InstallOutcome::kStepFailed:
      // The wizard stays; a close from here on ends with the step's code.
      Application().SetExitCode(exit_code);
      win::ShowMessageBox(Handle(), result.error, win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONERROR);
      return;
    case engine::InstallOutcome::kInstalled:
    case engine::InstallOutcome::kFilesNotWritten:
      Application().SetExitCode(exit_code);
      SelectPage(3);
      return;
  }
}

void TMain_Frm::FinishAndLaunch() {
  engine::FinishAndLaunch(SetupPath_edt->Text(), RzCheckBox1->Checked(), Handle());
  Close();
}

TObject* TMain_Frm::ComponentNamed(std::string_view name) const {
  const struct {
    const char* name;
    TObject* component;
  } components[] = {
      {"TabSheet1", TabSheet1},
      {"TabSheet2", TabSheet2},
      {"TabSheet3", TabSheet3},
      {"TabSheet4", TabSheet4},
      {"Image2", Image2},
      {"Image3", Image3},
      {"Image4", Image4},
      {"Label3", Label3},
      {"QzButton1", QzButton1},
      {"QzButton2", QzButton2},
      {"QzButton3", QzButton3},
      {"QzButton5", QzButton5},
      {"QzButton6", QzButton6},
      {"QzButton8", QzButton8},
      {"QzButton9", QzButton9},
      {"QzButton10", QzButton10},
      {"RzCheckBox1", RzCheckBox1},
      {"SetupPath_edt", SetupPath_edt.get()},
      {"RzProgressBar1", RzProgressBar1},
      {"RzProgressBar2", RzProgressBar2},
  };
  for (const auto& c : components)
    if (name == c.name) return c.component;
  return nullptr;
}

}  // namespace zandor::ui
