// The debug-output channel: OutputDebugString on Windows, elsewhere a receiver the program may
// install, with standard error as the default.

#include "diagnostics/debug_output.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "k_memory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "diagnostics/wide_format.h"
#endif

namespace kmemory_internal {

namespace {

#if defined(_WIN32)

void SendNarrow(const char* pszMessage) { OutputDebugStringA(pszMessage); }
void SendWide(const wchar_t* pszMessage) { OutputDebugStringW(pszMessage); }

int FormatBounded(wchar_t* pszBuffer, size_t uCapacity, const wchar_t* pszFormat, va_list args) {
  return _vsnwprintf_s(pszBuffer, uCapacity, uCapacity - 1, pszFormat, args);
}

#else

// The installed receiver, and the receiver calls under way. A call counts in the slot of the
// generation it started in; KMemoryDebugReceiverSet installs the new receiver, opens the next
// generation and waits until the calls of the previous one are done, so that once it returns
// the old receiver and its context are never called again. Changes from outside a receiver
// take their turn (g_setMutex): when one begins, the slot it will wait on is already idle.
// All of it is constant- or zero-initialized: usable from any static initializer, and nothing
// here allocates.
std::mutex g_setMutex;
std::mutex g_receiverMutex;
std::condition_variable g_receiverIdle;
KMemoryDebugReceiver g_pReceiver = nullptr;
void* g_pReceiverContext = nullptr;
unsigned long long g_aullCallsUnderWay[2] = {0, 0};
unsigned g_uGeneration = 0;

// Receiver calls under way on this thread: a message sent, or a change made, from inside a
// receiver is recognised by it.
thread_local unsigned t_uReceiverDepth = 0;

void WriteToStandardError(const char* pszMessage, void* /*pContext*/) {
  const size_t uLength = strlen(pszMessage);
  size_t uDone = 0;
  // One write carries the whole message; the loop only resumes a write the system cut short or
  // that a signal interrupted.
  while (uDone < uLength) {
    const ssize_t lWritten = write(STDERR_FILENO, pszMessage + uDone, uLength - uDone);
    if (lWritten < 0 && errno == EINTR) continue;
    if (lWritten <= 0) return;
    uDone += static_cast<size_t>(lWritten);
  }
}

// Ends one receiver call on this thread, also when the receiver leaves by an exception.
class ReceiverCall {
 public:
  explicit ReceiverCall(unsigned uSlot) : m_uSlot(uSlot) { ++t_uReceiverDepth; }
  ~ReceiverCall() {
    --t_uReceiverDepth;
    std::lock_guard<std::mutex> lock(g_receiverMutex);
    if (--g_aullCallsUnderWay[m_uSlot] == 0) g_receiverIdle.notify_all();
  }
  ReceiverCall(const ReceiverCall&) = delete;
  ReceiverCall& operator=(const ReceiverCall&) = delete;

 private:
  unsigned m_uSlot;
};

void SendNarrow(const char* pszMessage) {
  // A message sent from inside a receiver goes to standard error: the receiver is not entered
  // again on the same thread, so one that traces cannot recurse without end.
  if (t_uReceiverDepth != 0) {
    WriteToStandardError(pszMessage, nullptr);
    return;
  }
  KMemoryDebugReceiver pReceiver;
  void* pContext;
  unsigned uSlot;
  {
    std::lock_guard<std::mutex> lock(g_receiverMutex);
    pReceiver = g_pReceiver;
    pContext = g_pReceiverContext;
    uSlot = g_uGeneration & 1;
    if (pReceiver != nullptr) ++g_aullCallsUnderWay[uSlot];
  }
  if (pReceiver == nullptr) {
    WriteToStandardError(pszMessage, nullptr);
    return;
  }
  ReceiverCall call(uSlot);
  pReceiver(pszMessage, pContext);
}

// Number of UTF-8 bytes for one wide character; values that are no Unicode scalar value
// (surrogates, beyond U+10FFFF) are sent as U+FFFD.
size_t Utf8Length(unsigned long ulCode) {
  if (ulCode < 0x80) return 1;
  if (ulCode < 0x800) return 2;
  if (ulCode < 0x10000) return 3;
  return 4;
}

unsigned long ScalarValue(wchar_t cChar) {
  const unsigned long ulCode = static_cast<unsigned long>(cChar);
  if ((ulCode >= 0xD800 && ulCode <= 0xDFFF) || ulCode > 0x10FFFF) return 0xFFFD;
  return ulCode;
}

void SendWide(const wchar_t* pszMessage) {
  size_t uBytes = 1;
  for (const wchar_t* p = pszMessage; *p != L'\0'; ++p) uBytes += Utf8Length(ScalarValue(*p));
  char* pszUtf8 = static_cast<char*>(malloc(uBytes));
  if (pszUtf8 == nullptr) return;
  char* pOut = pszUtf8;
  for (const wchar_t* p = pszMessage; *p != L'\0'; ++p) {
    const unsigned long ulCode = ScalarValue(*p);
    switch (Utf8Length(ulCode)) {
      case 1:
        *pOut++ = static_cast<char>(ulCode);
        break;
      case 2:
        *pOut++ = static_cast<char>(0xC0 | (ulCode >> 6));
        *pOut++ = static_cast<char>(0x80 | (ulCode & 0x3F));
        break;
      case 3:
        *pOut++ = static_cast<char>(0xE0 | (ulCode >> 12));
        *pOut++ = static_cast<char>(0x80 | ((ulCode >> 6) & 0x3F));
        *pOut++ = static_cast<char>(0x80 | (ulCode & 0x3F));
        break;
      default:
        *pOut++ = static_cast<char>(0xF0 | (ulCode >> 18));
        *pOut++ = static_cast<char>(0x80 | ((ulCode >> 12) & 0x3F));
        *pOut++ = static_cast<char>(0x80 | ((ulCode >> 6) & 0x3F));
        *pOut++ = static_cast<char>(0x80 | (ulCode & 0x3F));
        break;
    }
  }
  *pOut = '\0';
  SendNarrow(pszUtf8);
  free(pszUtf8);
}

int FormatBounded(wchar_t* pszBuffer, size_t uCapacity, const wchar_t* pszFormat, va_list args) {
  return FormatWide(pszBuffer, uCapacity, pszFormat, args);
}

#endif

}  // namespace

void DebugOutputA(const char* pszMessage) {
  if (pszMessage != nullptr) SendNarrow(pszMessage);
}

void DebugOutputW(const wchar_t* pszMessage) {
  if (pszMessage != nullptr) SendWide(pszMessage);
}

void DebugPrintW(const wchar_t* pszFormat, ...) {
  if (pszFormat == nullptr) return;
  for (size_t uCapacity = 512; uCapacity != 0; uCapacity *= 2) {
    if (uCapacity > static_cast<size_t>(-1) / sizeof(wchar_t) / 2) return;
    wchar_t* pszText = static_cast<wchar_t*>(calloc(uCapacity, sizeof(wchar_t)));
    if (pszText == nullptr) return;
    va_list args;
    va_start(args, pszFormat);
    const int lLength = FormatBounded(pszText, uCapacity, pszFormat, args);
    va_end(args);
    if (lLength >= 0) {
      SendWide(pszText);
      free(pszText);
      return;
    }
    free(pszText);
  }
}

}  // namespace kmemory_internal

#if !defined(_WIN32)
void KMemoryDebugReceiverSet(KMemoryDebugReceiver pReceiver, void* pContext) {
  namespace ki = kmemory_internal;
  if (ki::t_uReceiverDepth != 0) {
    // From inside a receiver: the change applies to the messages sent after it, without
    // waiting, since this thread's own call (and any call another thread's change waits on)
    // is still under way.
    std::lock_guard<std::mutex> lock(ki::g_receiverMutex);
    ki::g_pReceiver = pReceiver;
    ki::g_pReceiverContext = pReceiver != nullptr ? pContext : nullptr;
    return;
  }
  std::lock_guard<std::mutex> turn(ki::g_setMutex);
  std::unique_lock<std::mutex> lock(ki::g_receiverMutex);
  ki::g_pReceiver = pReceiver;
  ki::g_pReceiverContext = pReceiver != nullptr ? pContext : nullptr;
  const unsigned uOldSlot = ki::g_uGeneration & 1;
  ++ki::g_uGeneration;
  ki::g_receiverIdle.wait(lock, [uOldSlot] { return ki::g_aullCallsUnderWay[uOldSlot] == 0; });
}
#endif
