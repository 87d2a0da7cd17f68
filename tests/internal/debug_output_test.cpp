// The debug-output routines: one message per call, wide text as UTF-8, and a caller's receiver
// as a sink beside the channel.

#include "diagnostics/debug_output.h"

#include <gtest/gtest.h>
#include <wchar.h>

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

#include "diagnostics/message_text.h"
#include "support/test_support.h"

namespace {

namespace ki = kmemory_internal;
using kmemory_test::DebugCapture;

void Collect(const char* pszMessage, void* pContext) {
  static_cast<std::vector<std::string>*>(pContext)->push_back(pszMessage);
}

TEST(DebugOutput, EachCallIsOneMessage) {
  DebugCapture capture;
  ki::DebugOutputA("narrow\n");
  ki::DebugOutputW(L"wide\n");
  ki::DebugOutputW(ki::MessageText()
                       .Text(L"# Object address='0x")
                       .Pointer(nullptr)
                       .Text(L"', status='KMemory::ObjectStatus_Free' (code '")
                       .Decimal(1)
                       .Text(L"').\n")
                       .Get());
  const std::string zeros(2 * sizeof(void*), '0');
  ASSERT_EQ(capture.Messages(),
            (std::vector<std::string>{"narrow\n", "wide\n",
                                      "# Object address='0x" + zeros +
                                          "', status='KMemory::ObjectStatus_Free' (code '1').\n"}));
}

TEST(DebugOutput, WideTextArrivesAsUtf8) {
  DebugCapture capture;
  ki::DebugOutputW(L"[abc\u00e9~\u007f\u00ff]");
  ki::DebugOutputW(L"\u00e9\u20ac");
  ASSERT_EQ(capture.Messages(),
            (std::vector<std::string>{"[abc\xC3\xA9~\x7F\xC3\xBF]", "\xC3\xA9\xE2\x82\xAC"}));
}

TEST(DebugOutput, NullTextSendsNothing) {
  DebugCapture capture;
  ki::DebugOutputA(nullptr);
  ki::DebugOutputW(nullptr);
  EXPECT_TRUE(capture.Messages().empty());
}

// The conversion a receiver gets: every length of UTF-8 sequence, and U+FFFD for what is no
// character. A surrogate pair is one character where wchar_t has 16 bits.
TEST(DebugOutput, Utf8OfEveryLength) {
  struct {
    const char* pszName;
    std::wstring text;
    std::string expected;
  } cases[] = {
    {"ascii", L"abc\n", "abc\n"},
    {"two bytes", std::wstring(1, static_cast<wchar_t>(0x7FF)), "\xDF\xBF"},
    {"three bytes", std::wstring(1, static_cast<wchar_t>(0xFFFD)), "\xEF\xBF\xBD"},
    {"lone surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", "\xEF\xBF\xBDx"},
    {"lone low surrogate", std::wstring(1, static_cast<wchar_t>(0xDC00)), "\xEF\xBF\xBD"},
#if WCHAR_MAX > 0xFFFF
    {"four bytes", std::wstring(1, static_cast<wchar_t>(0x1F600)), "\xF0\x9F\x98\x80"},
    {"beyond unicode", std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"},
#else
    {"four bytes", std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)},
     "\xF0\x9F\x98\x80"},
#endif
    {"empty", L"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::vector<std::string> messages;
    ki::Utf8Send(c.text.c_str(), &Collect, &messages);
    ASSERT_EQ(messages, std::vector<std::string>{c.expected});
  }
}

// A receiver sink gets the messages the channel would, and the channel gets none of them.
TEST(DebugOutput, ReceiverSinkLeavesTheChannelAlone) {
  DebugCapture capture;
  std::vector<std::string> messages;
  const ki::ReceiverSink sink(&Collect, &messages);
  const ki::MessageSink& any = sink;
  any.Narrow("narrow \xE9");
  any.Wide(L"wide \u00e9");
  any.Narrow(nullptr);
  any.Wide(nullptr);
  EXPECT_EQ(messages, (std::vector<std::string>{"narrow \xE9", "wide \xC3\xA9"}));
  EXPECT_TRUE(capture.Messages().empty());
  const ki::ReceiverSink none(nullptr, nullptr);
  none.Wide(L"dropped");
  none.Narrow("dropped");
  EXPECT_TRUE(capture.Messages().empty());
}

#if !defined(_WIN32)
// Off Windows the channel falls back to standard error; on Windows it is OutputDebugString.
TEST(DebugOutput, WithoutAReceiverTextGoesToStandardError) {
  testing::internal::CaptureStderr();
  ki::DebugOutputA("to stderr\n");
  ki::DebugOutputW(ki::MessageText().Decimal(5).Char(L'\n').Get());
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
  ki::DebugOutputA("two\n");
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
