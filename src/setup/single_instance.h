// One run at a time, installer and uninstaller alike: both hold one mutex,
// named by the product's mutex name, for as long as they run. It lives in a
// private namespace bound to the Administrators group where the system has
// one (Windows Vista and later): only a process whose token holds that group,
// enabled, can make or open the namespace, so a standard user can neither make
// the object first nor hold it. Where the system has no private namespaces
// (Wine 8) it is the session's named mutex, made with a DACL that lets only
// SYSTEM and Administrators at it. An object of that name that is not ours
// (another kind of object, or one whose owner is neither SYSTEM nor
// Administrators nor the owner this process gives what it makes: an elevated
// administrator's objects belong to Administrators, a standard user's to that
// user) never counts as another run: the
// run goes on as the first and the log says why.
#pragma once

#include <windows.h>

#include <string>

namespace zandor {

enum class InstanceClaim {
  kFirst,        // this run holds the object
  kAnotherRuns,  // another installer or uninstaller holds it
  kUnguarded,    // no object could be held: the run goes on as the first
};

// Claims the object for this process, which keeps it until it ends. Logs what
// went wrong (LogLine). Once per process; a later call returns the first
// call's result.
InstanceClaim ClaimSingleInstance();

// The held mutex, or null.
HANDLE ClaimedInstanceHandle();

// Makes the held mutex (and the namespace it is named in) inheritable: a
// program this process then starts with inheritance (the uninstaller's
// finishing copy) holds the claim too, until it ends.
void HandOnInstanceClaim();

// After a second start's message: the running program's window of class
// class_name, when it shows, brought to the front (restored if minimised),
// so the player finds the run that is already there. False when there is
// none to show.
bool BringRunningWindowForward(const wchar_t* class_name);

// The SDDL text of the security both the namespace and the mutex are made
// with: SYSTEM and Administrators full access, no one else, not inherited.
inline constexpr wchar_t kInstanceSecurity[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
// The private namespace's name; the mutex is "<namespace>\<mutex name>".
inline constexpr wchar_t kInstanceNamespace[] = L"Zandor";

namespace single_instance_detail {
// The steps behind ClaimSingleInstance, for the tests.
// True when the system has private namespaces (looked up at run time).
bool HasPrivateNamespaces();
// The claim in the session's namespace under name, as where the system has
// no private namespace; object receives the held handle.
InstanceClaim ClaimNamed(const std::wstring& name, HANDLE& object);
// The claim in the Administrators' private namespace.
// space receives the namespace's handle, kept while the mutex is held.
InstanceClaim ClaimInPrivateNamespace(const std::wstring& name, HANDLE& object, HANDLE& space);
// True when object's owner is SYSTEM, Administrators or this process's
// default owner (its token's TokenOwner).
bool OwnedByUs(HANDLE object);
}  // namespace single_instance_detail

}  // namespace zandor
