// Threads that nobody joins while the program runs (a frame clock's, a
// report's) are started here, and the program waits for them before it ends.
//
// Why: a thread still on its way out when the process ends is cut off in the
// middle of its own exit. Under Wine that means a thread unwinding its Unix
// stack gets the process's termination signal and unwinds again from inside
// the handler, which can crash the whole process after it has done its work
// (seen as the installer dying by SIGSEGV after its window closed, with its
// exit code lost). Windows only says that such threads are terminated; it
// never promises that an ending thread finishes cleanly either. Waiting for
// their handles first means that at the end no thread of the program's own is
// left for the process's end to cut off.
#pragma once

#include <windows.h>

namespace zandor::win {

// Starts proc(param) on a thread of its own. Its handle is kept until the
// thread has ended and a wait or a later start has seen it end. False (with
// the thread's last error from CreateThread) when no thread could be made.
bool StartDetachedThread(LPTHREAD_START_ROUTINE proc, void* param);

// Waits until every thread started by StartDetachedThread has ended, at most
// total_ms in all. True when none is left. Called at the program's end, by a
// thread that holds nothing the detached threads need (the UI lock let go).
bool WaitForDetachedThreads(DWORD total_ms);

}  // namespace zandor::win
