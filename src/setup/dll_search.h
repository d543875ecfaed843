// The DLL search of both programs, made safe before anything else runs.
// Both run with administrator rights from folders others can write (the
// installer from a downloads folder, the uninstaller from the install folder
// and from its copy in the temporary folder), and Windows looks for a DLL it
// is asked for by name, one that is not among its known DLLs, in the
// program's own folder first. So the programs' entry (not WinMain: the
// runtime's start and the static objects come after it) limits the search to
// the system folder, and every DLL the programs import that is not a known
// DLL is delay-imported (cmake/delay_imports.cmake), so the loader has none
// of them to look for before this runs.
#pragma once

namespace zandor {

// Limits the DLL search of this process to the system folder
// (SetDefaultDllDirectories) where the system has it, else loads by their full
// system path the DLLs the programs and the system DLLs they use ask for by
// name, so a later load by name finds the one loaded; makes SearchPath's
// search safe for good; turns on the redirection trust policy where the
// system has it; and loads the delay-imported DLLs from the system folder now,
// while file redirection is on whatever thread later calls them first.
// Calls only kernel32, which the loader has mapped before any program code.
void MakeDllSearchSafe();

}  // namespace zandor

// The programs' entry point (linked with -e): MakeDllSearchSafe, then the
// runtime's own start, which runs the static objects and WinMain.
extern "C" int ZandorEntry();
