#pragma once

namespace zandor {

// The installer's entry: guard, settings, probe of an installed copy, the hidden
// start decision, the wizard form and the message loop. Returns the exit code.
int RunSetup();

}  // namespace zandor
