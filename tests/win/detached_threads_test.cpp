// Threads nobody joins are still waited for at the program's end: the wait
// gives up on one that is held and sees each one end once it may, the frame
// clock's among them.
#include "win/detached_threads.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

#include "ui/application.h"
#include "ui/frame_clock.h"
#include "ui/ui_lock.h"
#include "win/unique.h"

namespace zandor {
namespace {

constexpr DWORD kLongWaitMs = 30000;

struct Held {
  win::UniqueHandle release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<int> ended{0};
};

DWORD WINAPI WaitThenEnd(void* param) {
  auto* held = static_cast<Held*>(param);
  ::WaitForSingleObject(held->release.get(), INFINITE);
  ++held->ended;
  return 0;
}

TEST(DetachedThreads, TheEndWaitsForEachThreadAndGivesUpOnAHeldOneAfterItsTime) {
  Held held;
  ASSERT_TRUE(held.release);
  ASSERT_TRUE(win::StartDetachedThread(&WaitThenEnd, &held));
  ASSERT_TRUE(win::StartDetachedThread(&WaitThenEnd, &held));
  EXPECT_FALSE(win::WaitForDetachedThreads(0));
  EXPECT_FALSE(win::WaitForDetachedThreads(100)) << "both threads are still held";
  EXPECT_EQ(held.ended.load(), 0);
  // The threads the wait gave up on are still kept, and seen to end later.
  ::SetEvent(held.release.get());
  EXPECT_TRUE(win::WaitForDetachedThreads(kLongWaitMs));
  EXPECT_EQ(held.ended.load(), 2);
  EXPECT_TRUE(win::WaitForDetachedThreads(0)) << "nothing is left to wait for";
}

TEST(DetachedThreads, AGoneFrameClocksThreadEndsOnceTheUiLockIsLetGo) {
  ui::Application().Initialize();
  ASSERT_TRUE(ui::UiLock::Held());
  {
    ui::TFrameClock clock([] { return 10u; });
    clock.Start(0);
  }
  // The clock's thread needs the lock this thread holds to see its clock
  // gone: it cannot have ended yet.
  EXPECT_FALSE(win::WaitForDetachedThreads(50));
  const ui::UiLock::LetGo let_go;
  EXPECT_TRUE(win::WaitForDetachedThreads(kLongWaitMs));
}

}  // namespace
}  // namespace zandor
