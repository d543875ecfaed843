// serve_player_pipe KEY FOLDER READY: serves a player's hand-over pipe of
// that key, as the installer's player's instance does, with FOLDER as every
// folder of the player's, but from a process that is not the installer's
// parent. Makes the file READY once the pipe exists; writes the message to
// whoever connects and waits until it is ended. Tests use it for a hand-over
// the elevated installer must refuse.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const std::wstring name = std::wstring(L"\\\\.\\pipe\\zandor-setup-player-") + argv[1];
  HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_TYPE_BYTE,
                                   1, 4096, 0, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = ::CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(ready);
  char folder[MAX_PATH * 3] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, folder, sizeof folder, nullptr, nullptr);
  const std::string message = std::string("appdata=") + folder + "\ndesktop=" + folder + "\nprograms=" + folder + "\n";
  for (;;) {
    if (::ConnectNamedPipe(pipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED) {
      DWORD written = 0;
      ::WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
      ::FlushFileBuffers(pipe);
    }
    ::DisconnectNamedPipe(pipe);
  }
}
