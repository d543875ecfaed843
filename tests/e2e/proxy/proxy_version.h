/* The exports of version.dll, as the system's copy has them. */
#define PROXY_NAME L"version"
#define PROXY_EXPORTS          \
  X(GetFileVersionInfoA)       \
  X(GetFileVersionInfoExA)     \
  X(GetFileVersionInfoExW)     \
  X(GetFileVersionInfoSizeA)   \
  X(GetFileVersionInfoSizeExA) \
  X(GetFileVersionInfoSizeExW) \
  X(GetFileVersionInfoSizeW)   \
  X(GetFileVersionInfoW)       \
  X(VerFindFileA)              \
  X(VerFindFileW)              \
  X(VerInstallFileA)           \
  X(VerInstallFileW)           \
  X(VerLanguageNameA)          \
  X(VerLanguageNameW)          \
  X(VerQueryValueA)            \
  X(VerQueryValueW)
