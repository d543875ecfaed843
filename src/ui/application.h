// The application object: COM for the main thread, the title, whether the
// main form shows itself, and the message loop that runs until it closes.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandor::ui {

class TForm;

class TApplication {
 public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Initialises COM (single-threaded apartment) for the main thread; it is
  // uninitialised again when the application object goes away. The calling
  // thread is the UI thread and holds the UI lock from then on (ui_lock.h).
  void Initialize();

  std::string Title;         // code page 936
  bool ShowMainForm = true;  // off: the main form exists but stays hidden

  // Takes ownership of the form; the first form made becomes the main form,
  // whose closing ends the message loop.
  template <typename Form, typename... Args>
  Form* CreateForm(Args&&... args) {
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    Form* raw = form.get();
    Adopt(std::move(form));
    raw->CreateHandle();
    return raw;
  }

  TForm* MainForm() const { return main_form_; }

  // The application's own window: hidden, made on first use, the owner of the
  // application's message boxes.
  HWND Handle();
  // A message box owned by the application window; code page 936 texts.
  int MessageBox(std::string_view text, std::string_view caption, UINT flags);

  // Shows the main form when ShowMainForm is on, then dispatches messages
  // until the main form closes. Returns the exit code asked for at the close.
  int Run();

  // Lets the messages already queued run, then returns.
  void ProcessMessages();

  // A modal loop for a form of the program's own that is not adopted (a
  // question): dispatches messages, Enter, Escape, Tab and Space going to
  // that form as to the adopted ones, until done is true. A quit message met
  // meanwhile is posted again for the main loop.
  void RunModal(TForm& form, const bool& done);

  // The report of an error that escaped an event handler: a message box with
  // the error's text under the application's title, or OnException when set.
  // One at a time: an error met while one is reported is only logged.
  void HandleException(const std::exception& error);
  std::function<void(const std::exception&)> OnException;

  // Destroys every form, the main form last; their windows go with them. Start-up calls it before the program ends, and
  // the destructor does it for whatever is left.
  void DestroyForms();

  // The exit code the process ends with once the loop is over.
  void SetExitCode(int code) { exit_code_ = code; }
  int ExitCode() const { return exit_code_; }

 private:
  void Adopt(std::unique_ptr<TForm> form);
  // Gives Enter and Escape to the form they were pressed in; true when it
  // acted on the key, which then goes no further.
  bool IsDialogKey(const MSG& msg) const;
  void Dispatch(const MSG& msg) const;

  bool com_initialized_ = false;
  bool holds_ui_ = false;
  HWND handle_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* main_form_ = nullptr;
  TForm* modal_ = nullptr;  // the form of RunModal, while it runs
  int exit_code_ = 0;
  bool reporting_ = false;  // an error's report is being shown
};

// The one application object of the process.
TApplication& Application();

// The one policy at every boundary where the system calls into the program
// (window and subclass procedures): no exception crosses it. Called
// from a catch (...) block, it hands a std::exception to the application's
// HandleException and anything else to the same report with a plain text; a
// report that fails in turn is dropped.
void HandleCallbackException() noexcept;

}  // namespace zandor::ui
