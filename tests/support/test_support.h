// Small helpers shared by the suites: build an object from a byte list, read its bytes back,
// and collect what the library sends to its debug-output channel.

#ifndef K_MEMORY_TESTS_SUPPORT_TEST_SUPPORT_H_
#define K_MEMORY_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <initializer_list>
#include <string>
#include <vector>

#include "k_memory.h"

namespace kmemory_test {

using Bytes = std::vector<unsigned char>;

// The object's workspace as a byte vector (empty for a free or empty object).
inline Bytes BytesOf(const KMemory& kMem) {
  const unsigned char* p = static_cast<const unsigned char*>(kMem.PointerGet());
  return p == nullptr ? Bytes() : Bytes(p, p + kMem.SizeGet());
}

// Resizes kMem to the given bytes and copies them in.
inline void Load(KMemory& kMem, const Bytes& bytes) {
  if (kMem.SizeSet(bytes.size()) != KMemory::ErrorCode_None) return;
  for (size_t i = 0; i < bytes.size(); ++i) kMem[i] = bytes[i];
}

inline Bytes BytesOfText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Collects the messages sent to the debug-output channel while it lives, each as one string
// of UTF-8 text, and puts the default channel back when it goes. Captures do not nest.
//
// Off Windows the capture is the channel's receiver. On Windows OutputDebugString raises a
// debug-print exception for each message: the wide one (DBG_PRINTEXCEPTION_WIDE_C) first on
// Windows 10 and later, the narrow one (DBG_PRINTEXCEPTION_C) on older systems, under Wine, and
// for OutputDebugStringA. There the capture installs a vectored exception handler that takes
// either, so each message arrives once: wide text converted to UTF-8, narrow text as it is.
// (Wine turns wide text into the process's ANSI code page; the test programs' manifest makes
// that UTF-8.) The handler lives in debug_capture_windows.cpp, so that this header needs no
// <windows.h>.
class DebugCapture {
 public:
#if !defined(_WIN32)
  DebugCapture() { KMemoryDebugReceiverSet(&DebugCapture::Deliver, this); }
  ~DebugCapture() { KMemoryDebugReceiverSet(nullptr, nullptr); }
#else
  DebugCapture();
  ~DebugCapture();
#endif
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  const std::vector<std::string>& Messages() const { return m_messages; }
  std::string Text() const {
    std::string text;
    for (const std::string& message : m_messages) text += message;
    return text;
  }
  void Clear() { m_messages.clear(); }

  // Takes one message, already in UTF-8.
  void Receive(const char* pszMessage) { m_messages.push_back(pszMessage); }

 private:
#if !defined(_WIN32)
  static void Deliver(const char* pszMessage, void* pContext) {
    static_cast<DebugCapture*>(pContext)->Receive(pszMessage);
  }
#else
  void* m_pHandler;
#endif
  std::vector<std::string> m_messages;
};

}  // namespace kmemory_test

#endif  // K_MEMORY_TESTS_SUPPORT_TEST_SUPPORT_H_
