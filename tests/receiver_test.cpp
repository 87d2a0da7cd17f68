// The debug receiver under threads: objects trace on several threads while another thread
// keeps installing a new receiver and context and retiring the old context as soon as the
// change returns. No call may reach a retired context. The suite also runs under
// ThreadSanitizer, which checks that the channel's state is shared without a data race.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "k_memory.h"

namespace {

#if !defined(_WIN32)

// A receiver's context. Retired once the change that replaced it has returned; a call that
// still reaches it afterwards is counted as late.
struct Context {
  std::atomic<bool> bRetired{false};
  std::atomic<unsigned long long> ullCalls{0};
};

std::atomic<unsigned long long> g_ullLateCalls{0};
std::atomic<unsigned long long> g_ullCalls{0};

void Check(void* pContext) {
  Context* pCurrent = static_cast<Context*>(pContext);
  if (pCurrent->bRetired.load()) ++g_ullLateCalls;
  ++pCurrent->ullCalls;
  ++g_ullCalls;
}

// Two receivers, so that the function changes as well as the context.
void ReceiveFirst(const char*, void* pContext) { Check(pContext); }
void ReceiveSecond(const char*, void* pContext) { Check(pContext); }

TEST(Receiver, ReplacedReceiverAndContextAreNeverCalledAgain) {
  constexpr int kTracers = 3;
  constexpr int kChanges = 200;
  std::vector<std::unique_ptr<Context>> contexts;
  contexts.push_back(std::make_unique<Context>());
  KMemoryDebugReceiverSet(&ReceiveFirst, contexts.back().get());

  std::atomic<bool> bStop{false};
  std::vector<std::thread> tracers;
  for (int i = 0; i < kTracers; ++i) {
    tracers.emplace_back([&bStop, i] {
      KMemory kMem(40, static_cast<unsigned char>('a' + i));
      while (!bStop.load()) {
        kMem.TraceExA("t", 0, KMemory::SizeToEnd);
        unsigned long long ullCount = 0;
        kMem.ByteInsertEach(&ullCount, '-', 8, 0, 0, KMemory::SizeToEnd);
        kMem.SpaceSuppressEach(&ullCount, 1, 8, 0, 0, KMemory::SizeToEnd);
      }
    });
  }
  for (int i = 0; i < kChanges; ++i) {
    // Wait for some traffic on the current context before changing, so that changes meet
    // calls under way.
    while (contexts.back()->ullCalls.load() < 4) std::this_thread::yield();
    Context* pOld = contexts.back().get();
    contexts.push_back(std::make_unique<Context>());
    KMemoryDebugReceiverSet(i % 2 == 0 ? &ReceiveSecond : &ReceiveFirst, contexts.back().get());
    pOld->bRetired = true;
  }
  bStop = true;
  for (std::thread& tracer : tracers) tracer.join();
  KMemoryDebugReceiverSet(nullptr, nullptr);
  contexts.back()->bRetired = true;

  EXPECT_EQ(g_ullLateCalls.load(), 0u);
  EXPECT_GE(g_ullCalls.load(), 4u * kChanges);
}

// Receivers that change the receiver themselves while other threads trace and change it too:
// nothing deadlocks, and every change from outside a receiver still keeps its guarantee.
std::atomic<int> g_lSelfChanges{0};
Context g_selfContexts[2];

void ReceiveAndChange(const char*, void* pContext) {
  Check(pContext);
  if (++g_lSelfChanges % 16 == 0) {
    // Installed from inside: replaces itself with a receiver that uses the other context.
    Context* pOther = pContext == &g_selfContexts[0] ? &g_selfContexts[1] : &g_selfContexts[0];
    KMemoryDebugReceiverSet(&ReceiveAndChange, pOther);
  }
}

TEST(Receiver, ReceiversThatChangeTheReceiverDoNotDeadlock) {
  g_ullLateCalls = 0;
  std::atomic<bool> bStop{false};
  std::vector<std::thread> tracers;
  for (int i = 0; i < 2; ++i) {
    tracers.emplace_back([&bStop] {
      KMemory kMem(20, 'x');
      while (!bStop.load()) kMem.TraceExA("s", 0, KMemory::SizeToEnd);
    });
  }
  // At least 200 changes from outside, and on until the receivers have changed it themselves
  // a few times (the tracing threads may start late), within ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0; i < 200 || (g_lSelfChanges.load() < 64 &&
                              std::chrono::steady_clock::now() < deadline);
       ++i) {
    KMemoryDebugReceiverSet(&ReceiveAndChange, &g_selfContexts[i % 2]);
    std::this_thread::yield();
  }
  bStop = true;
  for (std::thread& tracer : tracers) tracer.join();
  KMemoryDebugReceiverSet(nullptr, nullptr);
  EXPECT_EQ(g_ullLateCalls.load(), 0u);
  EXPECT_GT(g_lSelfChanges.load(), 0);
}

#endif

}  // namespace
