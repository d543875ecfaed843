// The installer's WOW64 switch: a 32-bit installer on 64-bit Windows works on
// the native system folders, not the redirected ones.
#pragma once

namespace zandor::engine {

// Turns WOW64 file-system redirection off for the calling thread for the rest
// of its life. Where the system has no WOW64 the call does nothing. True
// unless an error was raised inside.
bool DisableWow64Redirection();

}  // namespace zandor::engine
