/*
 * Hands the whole run to RunSetup, whose result becomes the exit code.
 */
#include <windows.h>

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return zandor::RunSetup(); }
