// The Windows side of kmemory_test::DebugCapture: a vectored exception handler that takes the
// debug-print exceptions OutputDebugStringA and OutputDebugStringW raise.

#include <windows.h>

#include <string>

#include "support/test_support.h"

#ifndef DBG_PRINTEXCEPTION_C
#define DBG_PRINTEXCEPTION_C 0x40010006L
#endif
#ifndef DBG_PRINTEXCEPTION_WIDE_C
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000AL
#endif

namespace kmemory_test {

namespace {

DebugCapture* g_pCapture = nullptr;

// The exception's two arguments are the text's length with its terminating null, and the text.
LONG CALLBACK TakeDebugPrint(EXCEPTION_POINTERS* pInfo) {
  const EXCEPTION_RECORD* pRecord = pInfo->ExceptionRecord;
  const DWORD dwCode = pRecord->ExceptionCode;
  if ((dwCode != static_cast<DWORD>(DBG_PRINTEXCEPTION_C) &&
       dwCode != static_cast<DWORD>(DBG_PRINTEXCEPTION_WIDE_C)) ||
      pRecord->NumberParameters < 2 || g_pCapture == nullptr) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const size_t uLength = static_cast<size_t>(pRecord->ExceptionInformation[0]);
  const ULONG_PTR pText = pRecord->ExceptionInformation[1];
  if (dwCode == static_cast<DWORD>(DBG_PRINTEXCEPTION_C)) {
    const char* pszText = reinterpret_cast<const char*>(pText);
    g_pCapture->Receive(std::string(pszText, uLength > 0 ? uLength - 1 : 0).c_str());
  } else {
    const wchar_t* pszText = reinterpret_cast<const wchar_t*>(pText);
    const int lChars = uLength > 0 ? static_cast<int>(uLength - 1) : 0;
    std::string utf8;
    const int lBytes =
        WideCharToMultiByte(CP_UTF8, 0, pszText, lChars, nullptr, 0, nullptr, nullptr);
    if (lBytes > 0) {
      utf8.resize(static_cast<size_t>(lBytes));
      WideCharToMultiByte(CP_UTF8, 0, pszText, lChars, &utf8[0], lBytes, nullptr, nullptr);
    }
    g_pCapture->Receive(utf8.c_str());
  }
  // Taken: OutputDebugString returns without raising the narrow form of a wide message.
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

DebugCapture::DebugCapture() {
  g_pCapture = this;
  m_pHandler = AddVectoredExceptionHandler(1, &TakeDebugPrint);
}

DebugCapture::~DebugCapture() {
  if (m_pHandler != nullptr) RemoveVectoredExceptionHandler(m_pHandler);
  g_pCapture = nullptr;
}

}  // namespace kmemory_test
