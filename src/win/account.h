// The account the process runs under.
#pragma once

namespace zandor::win {

// Whether the process token's user is the local system account (S-1-5-18),
// as deployment tools run installers: no player, no desktop of its own, and a
// profile of its own in the system folder. False when the token cannot be
// read.
bool RunsAsLocalSystem();

}  // namespace zandor::win
