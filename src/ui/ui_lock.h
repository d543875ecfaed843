// The UI's objects (windows, controls, their pictures and back buffers)
// belong to the UI thread, which holds this lock whenever it runs the
// program's code: from TApplication::Initialize on, it lets go only while
// its message loop waits for the next message, and for a few waits inside
// modal loops the program starts (the window's drag). A thread that must
// touch the UI (an animation's clock) takes the lock, so it runs only while
// the UI thread waits, as a timer's tick would. Window and timer procedures
// take it too: a message sent from another thread is handled inside the
// loop's wait.
#pragma once

namespace zandor::ui {

class UiLock {
 public:
  // Recursive for the thread that holds it.
  static void Acquire();
  static void Release();
  // Whether the calling thread holds it.
  static bool Held();

  class Hold {
   public:
    Hold() { Acquire(); }
    ~Hold() { Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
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
