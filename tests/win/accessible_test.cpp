// The screen reader's object at its COM boundary: a call from outside the UI
// lock runs under it, and a control that fails gives the caller a COM error
// instead of an exception in its frames.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "ui/accessible.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/ui_lock.h"
#include "ui_harness.h"
#include "win/unique.h"

namespace zandor {
namespace {

enum class Failure { kNone, kRuntimeError, kOutOfMemory };

// A button-like control whose value reports whether the UI lock was held
// while it was asked, and can fail as the test says.
class ValueProbe : public ui::TControl {
 public:
  Failure failure = Failure::kNone;
  mutable bool asked = false;
  mutable bool held_when_asked = false;

  long AccessibleRole() const override { return ROLE_SYSTEM_PUSHBUTTON; }
  std::string AccessibleValue() const override {
    asked = true;
    held_when_asked = ui::UiLock::Held();
    if (failure == Failure::kRuntimeError) throw std::runtime_error("the value cannot be had");
    if (failure == Failure::kOutOfMemory) throw std::bad_alloc();
    return "value";
  }

 protected:
  void Paint(ui::TCanvas&) override {}
};

TEST(AccessibleBoundary, CallsFromAnotherThreadRunUnderTheUiLockAndFailuresBecomeComErrors) {
  ui::Application().Initialize();
  test::FormHarness h;
  ValueProbe* probe = h.form().CreateControl<ValueProbe>();
  probe->SetBounds(20, 20, 100, 40);
  const win::ComPtr<ui::TAccessible> object = win::MakeComObject<ui::TAccessible>(h.form());
  ASSERT_EQ(h.form().Items(false).size(), 1u);

  const struct {
    Failure failure;
    HRESULT expected;
  } cases[] = {
      {Failure::kNone, S_OK},
      {Failure::kRuntimeError, E_FAIL},
      {Failure::kOutOfMemory, E_OUTOFMEMORY},
  };
  for (const auto& c : cases) {
    probe->failure = c.failure;
    probe->asked = false;
    probe->held_when_asked = false;
    HRESULT result = S_FALSE;
    BSTR value = nullptr;
    VARIANT first{};
    first.vt = VT_I4;
    first.lVal = 1;
    // A client's thread: it must wait for the UI thread to let go.
    std::thread client([&] { result = object->get_accValue(first, &value); });
    {
      ui::UiLock::LetGo wait;
      client.join();
    }
    EXPECT_TRUE(probe->asked) << static_cast<int>(c.failure);
    EXPECT_TRUE(probe->held_when_asked) << "the call ran outside the UI lock";
    EXPECT_EQ(result, c.expected) << static_cast<int>(c.failure);
    if (c.failure == Failure::kNone) {
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(std::wstring(value), L"value");
    }
    ::SysFreeString(value);
  }
}

}  // namespace
}  // namespace zandor
