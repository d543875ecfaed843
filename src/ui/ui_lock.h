// The UI's objects (windows, controls, their pictures and back buffers)
// belong to the UI thread, which holds this lock whenever it runs the
// program's code: from TApplication::Initialize on, it lets go only while
// its message loop waits for the next message, and for a few waits inside
// modal loops the program starts (the window's drag). A thread that must
// touch the UI (an animation's clock) takes the lock, so it runs only while
// the UI thread waits, as a timer's tick would. Window procedures take it
// too: a message sent from another thread is handled inside the
// loop's wait.
//
// The frame clock's rule (ui/frame_clock.h): a tick never sends a message to
// a window, directly or through a call that sends one (SetWindowText,
// SetFocus, SetWindowPos and the like on a window of the UI thread). The
// tick holds this lock; the UI thread would take the sent message inside its
// wait, block on the lock in the window procedure, and the tick would wait
// for the reply: both threads blocked for good. Posting is fine, and so is
// drawing into a window's device context. Debug builds check the rule: a
// message sent from another thread that finds the lock held by a tick for
// longer than any tick lasts (kTickSendLimitMs) stops the program with an
// assertion naming the rule.
#pragma once

namespace zandor::ui {

class UiLock {
 public:
  // Recursive for the thread that holds it.
  static void Acquire();
  static void Release();
  // Whether the calling thread holds it.
  static bool Held();
  // How many threads wait to take it now: a thread that must wait for the UI
  // (a clock whose frame is due) is seen here, held, not only late.
  static int Waiting();
  // Acquire for a window procedure; in debug builds with the check of the
  // frame clock's rule (above).
  static void AcquireForMessage();

  // How long a message sent from another thread may find a tick holding the
  // lock before debug builds take it for a tick that sent to a window.
  static constexpr unsigned kTickSendLimitMs = 10000;

  // Hold(kForMessage): a window procedure's hold (AcquireForMessage).
  struct ForMessage {};
  static constexpr ForMessage kForMessage{};

  class Hold {
   public:
    Hold() { Acquire(); }
    explicit Hold(ForMessage) { AcquireForMessage(); }
    ~Hold() { Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };

  // Marks the time a tick of the frame clock runs, on the tick's thread
  // while it holds the lock.
  class TickScope {
   public:
    TickScope();
    ~TickScope();
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;
  };

  // Lets go entirely for a wait of the holding thread and takes the lock
  // back, as deep as before, at the end of the scope. Nothing for a thread
  // that does not hold it.
  class LetGo {
   public:
    LetGo();
    ~LetGo();
    LetGo(const LetGo&) = delete;
    LetGo& operator=(const LetGo&) = delete;

   private:
    int depth_;
  };
};

}  // namespace zandor::ui
