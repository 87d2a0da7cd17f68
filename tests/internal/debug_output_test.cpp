// The debug-output routines: one message per call, wide text as UTF-8, and DebugPrintW's
// growing buffer.

#include "diagnostics/debug_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

#include "support/test_support.h"

namespace {

namespace ki = kmemory_internal;
using kmemory_test::DebugCapture;

TEST(DebugOutput, EachCallIsOneMessage) {
  DebugCapture capture;
  ki::DebugOutputA("narrow\n");
  ki::DebugOutputW(L"wide\n");
  ki::DebugPrintW(L"# Object address='0x%p', status='%s' (code '%d').\n",
                  static_cast<void*>(nullptr), L"KMemory::ObjectStatus_Free", 1);
  ki::DebugPrintW(L"%I64u byte(s).\n", 20ull);
  const std::string zeros(2 * sizeof(void*), '0');
  ASSERT_EQ(capture.Messages(),
            (std::vector<std::string>{"narrow\n", "wide\n",
                                      "# Object address='0x" + zeros +
                                          "', status='KMemory::ObjectStatus_Free' (code '1').\n",
                                      "20 byte(s).\n"}));
}

TEST(DebugOutput, WideTextArrivesAsUtf8) {
  DebugCapture capture;
  ki::DebugOutputW(L"[abc\u00e9~\u007f\u00ff]");
  ki::DebugPrintW(L"%c%c", static_cast<wchar_t>(0xE9), static_cast<wchar_t>(0x20AC));
  ASSERT_EQ(capture.Messages(),
            (std::vector<std::string>{"[abc\xC3\xA9~\x7F\xC3\xBF]", "\xC3\xA9\xE2\x82\xAC"}));
}

TEST(DebugOutput, NullTextSendsNothing) {
  DebugCapture capture;
  ki::DebugOutputA(nullptr);
  ki::DebugOutputW(nullptr);
  ki::DebugPrintW(nullptr);
  EXPECT_TRUE(capture.Messages().empty());
}

TEST(DebugOutput, PrintGrowsItsBufferUntilTheTextFits) {
  for (size_t uLength : {0u, 1u, 511u, 512u, 513u, 1023u, 1024u, 5000u}) {
    SCOPED_TRACE(uLength);
    DebugCapture capture;
    const std::wstring text(uLength, L'x');
    ki::DebugPrintW(L"%s", text.c_str());
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0], std::string(uLength, 'x'));
  }
}

#if !defined(_WIN32)
// Off Windows the channel falls back to standard error; on Windows it is OutputDebugString.
TEST(DebugOutput, WithoutAReceiverTextGoesToStandardError) {
  testing::internal::CaptureStderr();
  ki::DebugOutputA("to stderr\n");
  ki::DebugPrintW(L"%d\n", 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n5\n");
}

// A receiver that sends a message of its own, and one that changes the receiver: neither
// deadlocks; the first message goes to standard error, the change takes the next message.
struct Relay {
  std::vector<std::string> received;
  Relay* pNext = nullptr;  // installed by the first message, when set
  bool bSendsMessage = false;
};

void RelayReceive(const char* pszMessage, void* pContext) {
  Relay* pRelay = static_cast<Relay*>(pContext);
  pRelay->received.push_back(pszMessage);
  if (pRelay->bSendsMessage) ki::DebugOutputA("from inside\n");
  if (pRelay->pNext != nullptr) {
    KMemoryDebugReceiverSet(&RelayReceive, pRelay->pNext);
    pRelay->pNext = nullptr;
  }
}

TEST(DebugOutput, AReceiverMaySendMessagesAndChangeTheReceiver) {
  Relay second, first;
  first.pNext = &second;
  first.bSendsMessage = true;
  testing::internal::CaptureStderr();
  KMemoryDebugReceiverSet(&RelayReceive, &first);
  ki::DebugOutputA("one\n");
  ki::DebugPrintW(L"two\n");
  ki::DebugOutputW(L"three\n");
  KMemoryDebugReceiverSet(nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "from inside\n");
  EXPECT_EQ(first.received, std::vector<std::string>{"one\n"});
  EXPECT_EQ(second.received, (std::vector<std::string>{"two\n", "three\n"}));
}

// While a receiver call is under way on one thread, a change on another thread does not return.
std::atomic<bool> g_bEntered{false}, g_bRelease{false}, g_bChangeReturned{false},
    g_bChangeReturnedDuringCall{false};

void SlowReceive(const char*, void*) {
  g_bEntered = true;
  while (!g_bRelease) std::this_thread::yield();
  g_bChangeReturnedDuringCall = g_bChangeReturned.load();
}

TEST(DebugOutput, ChangingTheReceiverWaitsForTheCallsUnderWay) {
  KMemoryDebugReceiverSet(&SlowReceive, nullptr);
  std::thread sender([] { ki::DebugOutputA("slow\n"); });
  while (!g_bEntered) std::this_thread::yield();
  std::thread changer([] {
    KMemoryDebugReceiverSet(nullptr, nullptr);
    g_bChangeReturned = true;
  });
  // Time for a change that did not wait to return while the call is still under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  g_bRelease = true;
  sender.join();
  changer.join();
  EXPECT_TRUE(g_bChangeReturned);
  EXPECT_FALSE(g_bChangeReturnedDuringCall);
}

void NoteSignal(int) {}

// The default writer resumes a write that a signal interrupted before any byte went out: the
// message is written to a full pipe, and the writing thread is signalled while it waits.
TEST(DebugOutput, StandardErrorWriteResumesAfterASignal) {
  int aFds[2];
  ASSERT_EQ(pipe(aFds), 0);
  const int lFlags = fcntl(aFds[1], F_GETFL);
  fcntl(aFds[1], F_SETFL, lFlags | O_NONBLOCK);
  std::string filler;
  const std::string block(4096, 'f');
  for (;;) {
    const ssize_t lWritten = write(aFds[1], block.data(), block.size());
    if (lWritten <= 0) break;
    filler.append(block, 0, static_cast<size_t>(lWritten));
  }
  fcntl(aFds[1], F_SETFL, lFlags);
  struct sigaction action = {}, oldAction;
  action.sa_handler = &NoteSignal;  // no SA_RESTART: a blocked write returns EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &oldAction), 0);
  fflush(stderr);
  const int lSavedStderr = dup(STDERR_FILENO);
  dup2(aFds[1], STDERR_FILENO);

  const std::string message = std::string(10000, 'm') + "\n";
  std::atomic<bool> bDone{false};
  std::thread writer([&] {
    ki::DebugOutputA(message.c_str());
    bDone = true;
  });
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pthread_kill(writer.native_handle(), SIGUSR1);
  }
  std::string drained;
  char acBuffer[4096];
  while (drained.size() < filler.size() + message.size()) {
    const ssize_t lRead = read(aFds[0], acBuffer, sizeof(acBuffer));
    if (lRead <= 0) break;
    drained.append(acBuffer, static_cast<size_t>(lRead));
    // The writer gave up if it is done before its whole message is in the pipe.
    if (bDone && drained.size() < filler.size() + message.size()) {
      const int lFlagsRead = fcntl(aFds[0], F_GETFL);
      fcntl(aFds[0], F_SETFL, lFlagsRead | O_NONBLOCK);
    }
  }
  writer.join();
  dup2(lSavedStderr, STDERR_FILENO);
  close(lSavedStderr);
  sigaction(SIGUSR1, &oldAction, nullptr);
  close(aFds[0]);
  close(aFds[1]);
  EXPECT_EQ(drained.size(), filler.size() + message.size());
  EXPECT_EQ(drained.substr(filler.size()), message);
}
#endif

}  // namespace
