#include "wizard/main_frm.h"

#include <commctrl.h>

#include <exception>
#include <map>
#include <optional>
#include <stdexcept>

#include "core/install_folder.h"
#include "core/texts.h"
#include "engine/disk_space.h"
#include "engine/install_sequence.h"
#include "engine/own_package_file.h"
#include "setup/run_log.h"
#include "ui/accessible_text.h"
#include "ui/application.h"
#include "ui/cancel_question.h"
#include "ui/scale.h"
#include "ui/ui_lock.h"
#include "win/files.h"
#include "win/message_box.h"
#include "win/module.h"
#include "win/text.h"
#include "win/wic_picture.h"
#include "win/wow64_redirection.h"
#include "wizard/folder_dialog.h"
#include "wizard/folder_page.h"
#include "wizard/skin_picture.h"
#include "wizard/unwritten_files.h"

namespace zandor::ui {

namespace {

// Controls lie in the coordinates of their page (wizard_layout.cpp). The
// page's display area is the tab control's, widened by 6 pixels: it starts 2
// pixels above and left of the window's corner.
// The skin's frame colour: what shows where a page's picture leaves the
// page control uncovered (the pixel it is wider and taller than the window).
constexpr TColor kPageGround = 0x863A3D;  // RGB 61, 58, 134
// The folder box's ground and rim, and the colours of the lines under it.
constexpr TColor kFieldGround = 0x301012;       // RGB 18, 16, 48
constexpr TColor kFieldRim = 0xD8636C;          // RGB 108, 99, 216
constexpr TColor kFolderLineColour = 0xF0D2D2;  // RGB 210, 210, 240
constexpr TColor kRefusalColour = 0x6EBEFF;     // RGB 255, 190, 110

TFont CaptionFont(const WizardText& text) {
  TFont font;
  font.Height = text.font_height;
  font.Color = text.colour;
  font.Style = text.bold ? fsBold : 0;
  return font;
}

// The component `name` of the form, made already, as the type its row says.
template <class T>
T* Made(const TMain_Frm& form, std::string_view name) {
  T* component = form.Component<T>(name);
  if (component == nullptr) throw std::logic_error("the wizard's layout has no such control: " + std::string(name));
  return component;
}

// Answered, so tools outside the process can tell what the wizard shows and
// does: with wparam 0, the selected page (low word) and page 1's layout (high
// word); with wparam 1, the install sequence's phase + 1, or 0 before it ran;
// with wparam 2, a global atom (the asker deletes it) holding what a screen
// reader reads in the window (AccessibleTextOf, its first 255 characters),
// or 0.
UINT WizardStateMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"zandor.wizard.state");
  return message;
}

}  // namespace

TMain_Frm::TMain_Frm(WizardInputs inputs, TTaskbarProgress::System taskbar)
    : inputs_(std::move(inputs)), taskbar_(std::move(taskbar)) {
  width_ = kWizardWidth;
  height_ = kWizardHeight;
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
  PageControl1->CreateHandle(Handle(), 0, 0, kWizardWidth + 1, kWizardHeight + 1);
  TabSheet1 = PageControl1->AddPage();
  TabSheet2 = PageControl1->AddPage();
  TabSheet3 = PageControl1->AddPage();
  TabSheet4 = PageControl1->AddPage();
  for (int i = 0; i < PageControl1->PageCount(); ++i) PageControl1->Page(i)->SetColor(kPageGround);
  for (const WizardControl& row : WizardLayout()) controls_.emplace_back(row.name, CreateControl(row));

  Image2 = Made<TAnimatedImage>(*this, "Image2");
  Image3 = Made<TImage>(*this, "Image3");
  Image4 = Made<TImage>(*this, "Image4");
  Label3 = Made<TLabel>(*this, "Label3");
  QzButton1 = Made<TQzButton>(*this, "QzButton1");
  QzButton2 = Made<TQzButton>(*this, "QzButton2");
  QzButton3 = Made<TQzButton>(*this, "QzButton3");
  QzButton5 = Made<TQzButton>(*this, "QzButton5");
  QzButton6 = Made<TQzButton>(*this, "QzButton6");
  QzButton8 = Made<TQzButton>(*this, "QzButton8");
  QzButton9 = Made<TQzButton>(*this, "QzButton9");
  QzButton10 = Made<TQzButton>(*this, "QzButton10");
  RzCheckBox1 = Made<TQzCheckBox>(*this, "RzCheckBox1");
  SetupPath_edt = Made<TEdit>(*this, "SetupPath_edt");
  RzProgressBar1 = Made<TProgressBar>(*this, "RzProgressBar1");
  RzProgressBar2 = Made<TProgressBar>(*this, "RzProgressBar2");
  Repair_lbl = Made<TLabel>(*this, "Repair_lbl");
  Phase_lbl = Made<TLabel>(*this, "Phase_lbl");
  Size_lbl = Made<TLabel>(*this, "Size_lbl");
  TimeLeft_lbl = Made<TLabel>(*this, "TimeLeft_lbl");
  progress_.emplace(std::vector<ProgressView::Face>{{Phase_lbl, RzProgressBar1, Size_lbl, TimeLeft_lbl},
                                                    {Label3, RzProgressBar2, Made<TLabel>(*this, "Size2_lbl"),
                                                     Made<TLabel>(*this, "TimeLeft2_lbl")}},
                    taskbar_);
  SetupPath_edt->SetText(inputs_.default_folder);
  // The box in the page's skin; the lines under it follow its text.
  SetupPath_edt->SetSkin({.ground = kFieldGround, .text = clWhite, .rim = kFieldRim});
  SetupPath_edt->OnChange = [this](TObject*) { UpdateFolderLines(); };
  ShowFinishTexts({});
}

TNotifyEvent TMain_Frm::ClickHandler(WizardAction action) {
  using Handler = void (TMain_Frm::*)(TObject*);
  static constexpr std::pair<WizardAction, Handler> kHandlers[] = {
      {WizardAction::kInstallOrCustomStart, &TMain_Frm::QzButton1Click},
      {WizardAction::kToggleCustom, &TMain_Frm::QzButton2Click},
      {WizardAction::kBrowse, &TMain_Frm::QzButton3Click},
      {WizardAction::kFinish, &TMain_Frm::QzButton5Click},
      {WizardAction::kCancel, &TMain_Frm::QzButton6Click},
      {WizardAction::kClose, &TMain_Frm::btncloseClick},
  };
  for (const auto& [handled, handler] : kHandlers)
    if (handled == action) return [this, handler](TObject* sender) { (this->*handler)(sender); };
  return {};
}

TObject* TMain_Frm::CreateControl(const WizardControl& row) {
  TSurface* page = PageControl1->Page(row.page);
  const WizardPlace& at = row.place;
  TControl* control = nullptr;
  switch (row.kind) {
    case WizardControlKind::kAnimation: {
      auto* image = page->CreateControl<TAnimatedImage>();
      image->SetBounds(at.left, at.top, at.width, at.height);
      if (row.action == WizardAction::kDragWindow)
        image->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { Image1MouseMove(s, shift, x, y); };
      control = image;
      break;
    }
    case WizardControlKind::kPicture: {
      auto* image = page->CreateControl<TImage>();
      image->Load({.Left = at.left, .Top = at.top, .Width = at.width, .Height = at.height, .AutoSize = true});
      control = image;
      break;
    }
    case WizardControlKind::kButton: {
      auto* button = page->CreateControl<TQzButton>();
      TQzButton::Properties properties{.Left = at.left,
                                       .Top = at.top,
                                       .Width = at.width,
                                       .Height = at.height,
                                       .ButtonLayout = blImage,
                                       .ButtonStyle = bsFlat,
                                       .Down = false,
                                       .OneImage = true};
      if (row.text.caption != nullptr) {
        properties.ShowCaption = true;
        properties.Alignment = taCenter;
        properties.Font = CaptionFont(row.text);
        properties.Caption = row.text.caption;
      }
      button->Load(properties);
      if (row.text.outline != kNoOutline) button->SetCaptionOutline(row.text.outline, row.text.outline_width);
      button->OnClick = ClickHandler(row.action);
      control = button;
      break;
    }
    case WizardControlKind::kCheckBox: {
      auto* box = page->CreateControl<TQzCheckBox>();
      box->Load({.Left = at.left,
                 .Top = at.top,
                 .Width = at.width,
                 .Height = at.height,
                 .Checked = false,
                 .Font = CaptionFont(row.text),
                 .Caption = row.text.caption});
      control = box;
      break;
    }
    case WizardControlKind::kLabel: {
      auto* label = page->CreateControl<TLabel>();
      const bool sized = at.width > 0;
      // A label given a size keeps its place whatever its text: its line
      // centred in it, from its left or against its right edge as the row
      // says.
      std::optional<TAlignment> alignment;
      if (sized && row.text.right_aligned) {
        alignment = taRightJustify;
      } else if (sized && !row.text.left) {
        alignment = taCenter;
      }
      label->Load({.Left = at.left,
                   .Top = at.top,
                   .Width = sized ? std::optional<int>(at.width) : std::nullopt,
                   .Height = sized ? std::optional<int>(at.height) : std::nullopt,
                   .Alignment = alignment,
                   .AutoSize = !sized,
                   .Font = CaptionFont(row.text),
                   .Caption = row.text.caption != nullptr ? row.text.caption : "",
                   .Transparent = true});
      label->SetPathEllipsis(sized && !row.text.right_aligned);
      control = label;
      break;
    }
    case WizardControlKind::kProgressBar: {
      auto* bar = page->CreateControl<TProgressBar>();
      bar->SetBounds(at.left, at.top, at.width, at.height);
      control = bar;
      break;
    }
    case WizardControlKind::kEdit: {
      // A window of its own, child of the page's window.
      auto& edit = edits_.emplace_back(std::make_unique<TEdit>());
      // Without the system's border: the box is drawn in the page's skin.
      edit->CreateHandle(page->Handle(), at.left, at.top, at.width, at.height, false);
      edit->SetFont(TFont{});
      if (row.accessible_name != nullptr) edit->AccessibleName = row.accessible_name;
      return edit.get();
    }
  }
  control->TabOrder = row.tab_order;
  if (row.accessible_name != nullptr) control->AccessibleName = row.accessible_name;
  return control;
}

void TMain_Frm::FormCreate() {
  CreateComponents();
  SetLayoutMode(lmOneClick);
  // The user id read and the start report sent.
  user_name_ = engine::BeginInstallRun(inputs_.area_id);
  // Every window of the framework paints through an off-screen buffer already.
  PreparePageControl();
  taskbar_.Attach(Handle());
  if (inputs_.passive || inputs_.repair) {
    SetLayoutMode(lmInstalling);
    RunInstallSequence();
  }
}

void TMain_Frm::ApplySkin() {
  if (skin_dpi_ == Dpi()) return;
  const bool first = skin_dpi_ == 0;
  skin_dpi_ = Dpi();
  // What the start page shows now; the other pages' pictures when a page is
  // first shown (again for the new scale where they were made already).
  ApplyControlSkins(0);
  for (int page : {2, 3})
    if (page_skin_dpi_[page] != 0 || PageIndex() == page) ApplyPageSkin(page);
  // The animation is drawn at 1x and 2x; the control scales the one it has
  // down to the window's scale, so it changes only between 1x and 2x.
  const HMODULE module = ::GetModuleHandleW(nullptr);
  const std::string art = FindWizardControl("Image2")->skin.picture;
  std::optional<win::ResourceBytes> gif;
  int art_scale = 1;
  if (skin_dpi_ > kDesignDpi) {
    gif = win::FindRcData(module, (art + "_2X").c_str());
    if (gif) art_scale = 2;
  }
  if (!first && art_scale == Image2->ArtScale()) return;
  if (!gif) gif = win::LoadRcData(module, art.c_str());
  Image2->SetAnimation(std::make_unique<GifAnimation>(gif->data, gif->size), art_scale);
  UpdateAnimation();
}

void TMain_Frm::ApplyPageSkin(int index) {
  if (skin_dpi_ == 0 || page_skin_dpi_[index] == skin_dpi_) return;
  page_skin_dpi_[index] = skin_dpi_;
  ApplyControlSkins(index);
}

void TMain_Frm::ApplyControlSkins(int skin_page) {
  std::map<std::string_view, Picture> decoded;
  const auto load = [&](const char* name) -> const Picture& {
    auto [at, added] = decoded.try_emplace(name);
    if (added) at->second = LoadSkinPicture(::GetModuleHandleW(nullptr), name, skin_dpi_);
    return at->second;
  };
  for (const WizardControl& row : WizardLayout()) {
    if (row.skin.page != skin_page || row.skin.picture == nullptr) continue;
    TObject& control = *ComponentNamed(row.name);
    switch (row.kind) {
      case WizardControlKind::kButton:
        dynamic_cast<TQzButton&>(control).SetImage(load(row.skin.picture));
        break;
      case WizardControlKind::kPicture:
        dynamic_cast<TImage&>(control).SetPicture(load(row.skin.picture));
        break;
      case WizardControlKind::kCheckBox: {
        auto& box = dynamic_cast<TQzCheckBox&>(control);
        box.SetCheckImage(load(row.skin.second));
        box.SetUnCheckImage(load(row.skin.picture));
        break;
      }
      case WizardControlKind::kProgressBar:
        dynamic_cast<TProgressBar&>(control).SetPictures(load(row.skin.picture), load(row.skin.second));
        break;
      case WizardControlKind::kAnimation:  // its frames: ApplySkin
      case WizardControlKind::kLabel:
      case WizardControlKind::kEdit:
        break;
    }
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
  for (const char* name : {"Label5", "Label6", "Label18"}) Made<TLabel>(*this, name)->SetVisible(mode == lmCustom);
  if (mode == lmCustom) UpdateFolderLines();
  RzProgressBar1->SetVisible(mode == lmInstalling);
  for (TLabel* label : {Phase_lbl, Size_lbl, TimeLeft_lbl}) label->SetVisible(mode == lmInstalling);
  Repair_lbl->SetVisible(mode == lmInstalling && inputs_.repair);
  UpdateAnimation();
}

LRESULT TMain_Frm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (taskbar_.HandleMessage(message)) return 0;
  switch (message) {
    case InstallWorker::kPhaseMessage:
      phase_ = static_cast<engine::InstallPhase>(wparam);
      sequence_started_ = true;
      progress_->PhaseBegun(phase_);
      // While files are put in place a shutdown would leave a half-made
      // client: Windows is asked to wait, with the reason it shows.
      if (phase_ == engine::InstallPhase::kExtracting)
        ::ShutdownBlockReasonCreate(Handle(), win::Wide936(texts::kShutdownBlockReason).c_str());
      return 0;
    case WM_QUERYENDSESSION:
      // Cut off anyway, the install is repaired by the next run.
      if (InstallUnderWay()) return FALSE;
      break;
    case InstallWorker::kProgressMessage:
      ShowProgress();
      return 0;
    case InstallWorker::kFailureMessage:
      return AskAboutUnwritten(*reinterpret_cast<const std::vector<std::string>*>(lparam)) ? 1 : 0;
    case InstallWorker::kEndMessage:
      worker_.Wait();  // ended already: the result is whole
      install_ended_ = true;
      ::ShutdownBlockReasonDestroy(Handle());
      // A copy: a failed run's worker is made ready for the next one.
      ShowOutcome(engine::InstallResult(worker_.Result()));
      return 0;
    default:
      break;
  }
  // The skin is decoded as the window is about to be seen for the first
  // time, so the window is never seen half made, and a run that never shows
  // it decodes nothing.
  if (message == WM_SHOWWINDOW && wparam) ApplySkin();
  // Alt+F4 and the system's close during an install: a cancel, asked first.
  if (message == WM_CLOSE && InstallUnderWay()) {
    if (!CancelConfirmed()) return 0;
  }
  if (message == WizardStateMessage()) {
    if (wparam == 1) return sequence_started_ ? static_cast<LRESULT>(phase_) + 1 : 0;
    if (wparam == 2) return ::GlobalAddAtomW(AccessibleTextOf(Handle()).substr(0, 255).c_str());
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
  // Opened at the box's folder; what is picked goes through the rule the box's
  // text does, so the box shows the folder the files will go to.
  const std::string picked =
      BrowseForFolder(win::Utf8From936(texts::kBrowseTitle), NormalizeInstallFolder(SetupPath_edt->Text()), *this);
  if (!picked.empty()) SetupPath_edt->SetText(NormalizeInstallFolder(picked));
}

void TMain_Frm::ShowPathError(const char* reason) {
  win::ShowMessageBox(
      Handle(), std::string(win::Utf8From936(texts::kPathErrorText)).append("\n").append(win::Utf8From936(reason)),
      win::Utf8From936(texts::kPathErrorCaption), MB_OK | MB_ICONWARNING);
}

void TMain_Frm::QzButton4Click(TObject*) {
  const std::string folder = NormalizeInstallFolder(SetupPath_edt->Text());
  // Only an absolute folder with a drive, named as Windows keeps it, is made:
  // a relative one would land below the installer's working folder. A tree
  // that cannot be made whole leaves no empty folders behind.
  if (const char* refusal = FolderRefusalText(folder)) {
    ShowPathError(refusal);
    return;
  }
  if (!win::ForceDirectories(folder)) {
    const char* refusal = MachineRefusalText(folder);
    ShowPathError(refusal != nullptr ? refusal : texts::kFolderNotCreatedText);
    return;
  }
  SetupPath_edt->SetText(folder);
  SelectPage(2);
  RunInstallSequence();
}

void TMain_Frm::QzButton5Click(TObject*) { FinishAndLaunch(); }

void TMain_Frm::QzButton6Click(TObject*) {
  if (InstallUnderWay() && !CancelConfirmed()) return;
  // The run stops within a piece of a file and removes what it staged; the
  // program ends once it has.
  worker_.Stop();
  Close();
}

// The corner close button: during an install the same as the cancel button,
// asked first.
void TMain_Frm::btncloseClick(TObject* sender) {
  if (InstallUnderWay()) {
    QzButton6Click(sender);
    return;
  }
  Close();
}

bool TMain_Frm::CancelConfirmed() {
  worker_.Hold();
  progress_->Held(true);
  const bool yes = ConfirmCancel(Handle());
  if (yes) worker_.Stop();
  progress_->Held(false);
  worker_.Resume();
  return yes;
}

void TMain_Frm::ShowProgress() {
  // The counts of a step whose phase message is still on its way wait for it.
  const InstallWorker::Counts counts = worker_.Progress();
  if (counts.phase == phase_) progress_->Advanced(counts.done, counts.total, ProgressView::Clock::now());
}

void TMain_Frm::RunInstallSequence() {
  if (worker_.Started()) return;  // one run per wizard
  engine::InstallJob job;
  job.request = {.folder = SetupPath_edt->Text(),
                 .area_id = inputs_.area_id,
                 .hidden = inputs_.passive,
                 .start_programs = inputs_.start_programs};
  job.user_name = user_name_;
  job.owner = Handle();
  std::unique_ptr<PackageSource> package;
  try {
    package = std::make_unique<engine::OwnPackageFile>(::GetModuleHandleW(nullptr));
  } catch (const std::exception&) {
    // No package: the sequence finds it damaged.
  }
  progress_->Begin();
  worker_.Start(Handle(), std::move(job), std::move(package));
}

bool TMain_Frm::AskAboutUnwritten(const std::vector<std::string>& texts) {
  // After a cancel nobody is asked any more.
  if (worker_.StopAsked()) return false;
  return AskAboutUnwrittenFiles(Handle(), texts);
}

void TMain_Frm::ReturnToCustomLayout(const std::string& message) {
  win::ShowMessageBox(Handle(), message, win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONERROR);
  worker_.Reset();
  install_ended_ = false;
  sequence_started_ = false;
  phase_ = engine::InstallPhase::kVerifying;
  SelectPage(0);
  SetLayoutMode(lmCustom);
}

void TMain_Frm::ShowOutcome(const engine::InstallResult& result) {
  const int exit_code = engine::ExitCodeOf(result.outcome);
  progress_->Ended(result.outcome != engine::InstallOutcome::kInstalled &&
                   result.outcome != engine::InstallOutcome::kFilesNotWritten &&
                   result.outcome != engine::InstallOutcome::kCancelled);
  if (inputs_.passive) {
    // Nothing is shown or asked: the end, whatever it was, closes the view.
    Application().SetExitCode(exit_code);
    Close();
    return;
  }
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
      // Back to the folder, with how much is needed and free; a close from
      // here on ends with the run's code.
      Application().SetExitCode(exit_code);
      ReturnToCustomLayout(std::string(win::Utf8From936(texts::kNotEnoughSpaceText))
                               .append("\n")
                               .append(win::Utf8From936(texts::kSpaceNeededLabel))
                               .append(engine::SizeText(result.space_needed))
                               .append("\n")
                               .append(win::Utf8From936(texts::kSpaceFreeLabel))
                               .append(engine::SizeText(result.space_free))
                               .append("\n")
                               .append(win::Utf8From936(texts::kFreeSpaceAdviceText)));
      return;
    case engine::InstallOutcome::kStepFailed: {
      // The player reads what to do; the system's own text and code go to
      // the log, which the box names (one is made when none was asked for).
      Application().SetExitCode(exit_code);
      const std::string log = run_log::OpenedOrMade("zandor-setup");
      run_log::Failure(engine::PhaseText(result.phase), result.error);
      std::string message = win::Utf8From936(texts::kStepFailedText);
      if (!log.empty()) message.append("\n").append(win::Utf8From936(texts::kLogNamedText)).append(log);
      ReturnToCustomLayout(message);
      return;
    }
    case engine::InstallOutcome::kInstalled:
    case engine::InstallOutcome::kFilesNotWritten:
      Application().SetExitCode(exit_code);
      ShowFinishTexts(result.failed_files);
      SelectPage(3);
      return;
  }
}

void TMain_Frm::UpdateFolderLines() {
  if (layout_mode_ != lmCustom) return;  // shown there alone
  // The package's list is read once, when the custom layout is first seen.
  if (!space_needed_read_) {
    space_needed_ = OwnPackageSpaceNeeded(inputs_.area_id);
    space_needed_read_ = true;
  }
  const FolderLines lines = LinesForFolder(SetupPath_edt->Text(), space_needed_);
  Made<TLabel>(*this, "Label6")->SetCaption(lines.install_to);
  TLabel* detail = Made<TLabel>(*this, "Label18");
  TFont font = detail->Font();
  font.Color = lines.refused ? kRefusalColour : kFolderLineColour;
  detail->SetFont(font);
  detail->SetCaption(lines.detail);
}

void TMain_Frm::ShowFinishTexts(const std::vector<std::string>& unwritten) {
  const bool all_written = unwritten.empty();
  Made<TLabel>(*this, "Label11")->SetVisible(all_written);
  Made<TLabel>(*this, "Label17")->SetVisible(!all_written);
  Made<TLabel>(*this, "Label16")->SetVisible(!all_written);
  const char* const rows[] = {"Label12", "Label13", "Label14", "Label15"};
  const std::vector<std::string> lines = FinishFileLines(unwritten, std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    TLabel* row = Made<TLabel>(*this, rows[i]);
    row->SetCaption(i < lines.size() ? lines[i] : std::string());
    row->SetVisible(i < lines.size());
  }
}

void TMain_Frm::FinishAndLaunch() {
  engine::FinishAndLaunch(SetupPath_edt->Text(), RzCheckBox1->Checked(), Handle());
  Close();
}

TObject* TMain_Frm::ComponentNamed(std::string_view name) const {
  const std::pair<std::string_view, TObject*> pages[] = {
      {"TabSheet1", TabSheet1}, {"TabSheet2", TabSheet2}, {"TabSheet3", TabSheet3}, {"TabSheet4", TabSheet4}};
  for (const auto& [page_name, page] : pages)
    if (name == page_name) return page;
  for (const auto& [control_name, control] : controls_)
    if (name == control_name) return control;
  return nullptr;
}

}  // namespace zandor::ui
