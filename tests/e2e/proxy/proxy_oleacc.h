/* The exports of oleacc.dll, as the system's copy has them. */
#define PROXY_NAME L"oleacc"
#define PROXY_EXPORTS           \
  X(AccessibleChildren)         \
  X(AccessibleObjectFromEvent)  \
  X(AccessibleObjectFromPoint)  \
  X(AccessibleObjectFromWindow) \
  X(CreateStdAccessibleObject)  \
  X(CreateStdAccessibleProxyA)  \
  X(CreateStdAccessibleProxyW)  \
  X(DllGetClassObject)          \
  X(DllRegisterServer)          \
  X(DllUnregisterServer)        \
  X(GetOleaccVersionInfo)       \
  X(GetProcessHandleFromHwnd)   \
  X(GetRoleTextA)               \
  X(GetRoleTextW)               \
  X(GetStateTextA)              \
  X(GetStateTextW)              \
  X(LresultFromObject)          \
  X(ObjectFromLresult)          \
  X(WindowFromAccessibleObject) \
  D(IID_IAccessible)            \
  D(IID_IAccessibleHandler)     \
  D(LIBID_Accessibility)
