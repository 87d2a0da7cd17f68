// Trace: the text dump of an object, and of a range of its workspace, on the debug-output
// channel.

#include "diagnostics/trace.h"

#include <assert.h>
#include <stddef.h>

#include "core/object_internal.h"
#include "diagnostics/debug_output.h"
#include "k_memory.h"

namespace kmemory_internal {

namespace {

// Bytes shown on one data line.
constexpr size_t kBytesPerLine = 16;
// The hexadecimal column: "XX " per byte, a short line padded with ".. " to the full width.
constexpr size_t kHexaColumnLength = 3 * kBytesPerLine;
// The character column: one character per byte between "[" and "]"; never padded.
constexpr size_t kCharColumnLength = kBytesPerLine + 2;

// Writes the data lines of [ullOffset, ullOffset + ullSize), 16 bytes a line, each in six
// messages. REQUIRES: the range lies wholly inside the workspace and ullSize is not 0.
void DataLinesDump(const KMemory& kMem, unsigned long long ullOffset, unsigned long long ullSize) {
  static const wchar_t kHexaDigits[] = L"0123456789ABCDEF";
  assert(kMem.PointerGet() != nullptr);  // a non-empty range inside means a block is held
  const unsigned char* pucRead = kMem.PointerUCharGet(ullOffset);
  unsigned long long ullLineOffset = ullOffset;
  unsigned long long ullLeft = ullSize;
  while (ullLeft != 0) {
    wchar_t cszBufferHexaAll[kHexaColumnLength + 1];
    wchar_t cszBufferAsciiAll[kCharColumnLength + 1];
    size_t uHexa = 0;
    size_t uAscii = 0;
    const size_t uCount = ullLeft < kBytesPerLine ? static_cast<size_t>(ullLeft) : kBytesPerLine;

    cszBufferAsciiAll[uAscii++] = L'[';
    for (size_t k = 0; k < uCount; ++k) {
      const unsigned char ucByte = *pucRead++;
      cszBufferHexaAll[uHexa++] = kHexaDigits[ucByte >> 4];
      cszBufferHexaAll[uHexa++] = kHexaDigits[ucByte & 0x0F];
      cszBufferHexaAll[uHexa++] = L' ';
      // Bytes 0x20 and above stand for the characters U+0020 to U+00FF.
      cszBufferAsciiAll[uAscii++] = ucByte < 0x20 ? L'.' : static_cast<wchar_t>(ucByte);
    }
    cszBufferAsciiAll[uAscii++] = L']';
    for (size_t k = uCount; k < kBytesPerLine; ++k) {
      cszBufferHexaAll[uHexa++] = L'.';
      cszBufferHexaAll[uHexa++] = L'.';
      cszBufferHexaAll[uHexa++] = L' ';
    }
    cszBufferHexaAll[uHexa] = L'\0';
    cszBufferAsciiAll[uAscii] = L'\0';

    // The columns go through "%s", so a '%' among the bytes is shown as it is.
    DebugOutputW(L"# Offset start ");
    DebugPrintW(L"0x%08I64X", ullLineOffset);
    DebugOutputW(L" ");
    DebugPrintW(L"%s", cszBufferHexaAll);
    DebugPrintW(L"%s", cszBufferAsciiAll);
    DebugOutputW(L"\n");

    ullLineOffset += uCount;
    ullLeft -= uCount;
  }
}

// Writes the range line and the data lines, or the error line for a range the dump may not
// read: a SizeToEnd offset beyond the end, or a non-zero length not wholly inside. A zero
// length reads nothing and gives the "No data" line whatever the offset.
void RangeDump(const KMemory& kMem, unsigned long long ullOffset, unsigned long long ullSize) {
  if (SizeToEndResolve(kMem, ullOffset, &ullSize) != KMemory::ErrorCode_None ||
      (ullSize != 0 &&
       kMem.OffsetStatusSizeGet(ullOffset, ullSize) != KMemory::OffsetStatus_Inside)) {
    DebugOutputW(L"!! Error ! Offset out of limit !!\n");
    return;
  }
  DebugOutputW(ullSize != 0 ? L"# Array data from offset " : L"# No data to show from offset ");
  // Offsets print as at least eight digits, more from 2^32 on.
  DebugPrintW(L"'0x%08I64X'", ullOffset);
  DebugOutputW(L" to offset ");
  DebugPrintW(L"'0x%08I64X'", ullSize != 0 ? ullOffset + ullSize - 1 : ullOffset);
  DebugOutputW(L", length=");
  DebugPrintW(L"%I64u byte(s).\n", ullSize);
  if (ullSize != 0) DataLinesDump(kMem, ullOffset, ullSize);
}

}  // namespace

const wchar_t* ObjectStatusNameGet(const KMemory& kMem) {
  switch (kMem.ObjectStatusGet()) {
    case KMemory::ObjectStatus_Free:
      return L"KMemory::ObjectStatus_Free";
    case KMemory::ObjectStatus_Empty:
      return L"KMemory::ObjectStatus_Empty";
    case KMemory::ObjectStatus_Enable:
      return L"KMemory::ObjectStatus_Enable";
    default:
      return L"KMemory::ObjectStatus_Unknown";
  }
}

void TraceDump(const KMemory& kMem, int lFlags, const void* pszName, unsigned long long ullOffset,
               unsigned long long ullSize) {
  if (pszName == nullptr) {
    DebugOutputW(L"### Object KMemory Trace #\n");
  } else {
    DebugOutputW(L"### Object KMemory '");
    if ((lFlags & TraceFlag_Wide) != 0) {
      DebugOutputW(static_cast<const wchar_t*>(pszName));
    } else {
      DebugOutputA(static_cast<const char*>(pszName));
    }
    DebugOutputW(L"' Trace #\n");
  }
  DebugPrintW(L"# Object address='0x%p', status='%s' (code '%d').\n",
              static_cast<const void*>(&kMem), ObjectStatusNameGet(kMem), kMem.ObjectStatusGet());
  DebugPrintW(L"# Buffer address='0x%p', workspace size='%I64u' byte(s).\n", kMem.PointerGet(),
              kMem.SizeGet());
  if ((lFlags & TraceFlag_Data) != 0) RangeDump(kMem, ullOffset, ullSize);
  DebugOutputW(L"### End #\n\n");
}

}  // namespace kmemory_internal

namespace ki = kmemory_internal;

void KMemory::TraceA(const char* pszName) const { ki::TraceDump(*this, 0, pszName, 0, SizeToEnd); }

void KMemory::TraceW(const wchar_t* pszName) const {
  ki::TraceDump(*this, ki::TraceFlag_Wide, pszName, 0, SizeToEnd);
}

void KMemory::Trace(const CharUnit* pszName) const {
#if KMEMORY_UNICODE
  TraceW(pszName);
#else
  TraceA(pszName);
#endif
}

void KMemory::TraceExA(const char* pszName, unsigned long long ullOffset,
                       unsigned long long ullSize) const {
  ki::TraceDump(*this, ki::TraceFlag_Data, pszName, ullOffset, ullSize);
}

void KMemory::TraceExW(const wchar_t* pszName, unsigned long long ullOffset,
                       unsigned long long ullSize) const {
  ki::TraceDump(*this, ki::TraceFlag_Data | ki::TraceFlag_Wide, pszName, ullOffset, ullSize);
}

void KMemory::TraceEx(const CharUnit* pszName, unsigned long long ullOffset,
                      unsigned long long ullSize) const {
#if KMEMORY_UNICODE
  TraceExW(pszName, ullOffset, ullSize);
#else
  TraceExA(pszName, ullOffset, ullSize);
#endif
}
