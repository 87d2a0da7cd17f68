// Trace: the text dump of an object, and of a range of its workspace, built message by message
// and written to a sink: the debug-output channel, or a receiver the caller passes.

#include "diagnostics/trace.h"

#include <assert.h>
#include <stddef.h>

#include "core/object_internal.h"
#include "diagnostics/debug_output.h"
#include "diagnostics/message_text.h"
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
void DataLinesDump(const MessageSink& sink, const KMemory& kMem, unsigned long long ullOffset,
                   unsigned long long ullSize) {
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

    sink.Wide(L"# Offset start ");
    sink.Wide(MessageText().Text(L"0x").Hexa(ullLineOffset, 8).Get());
    sink.Wide(L" ");
    sink.Wide(cszBufferHexaAll);
    sink.Wide(cszBufferAsciiAll);
    sink.Wide(L"\n");

    ullLineOffset += uCount;
    ullLeft -= uCount;
  }
}

// Writes the range line and the data lines, or the error line for a range the dump may not
// read: a SizeToEnd offset beyond the end, or a non-zero length not wholly inside. A zero
// length reads nothing and gives the "No data" line whatever the offset.
void RangeDump(const MessageSink& sink, const KMemory& kMem, unsigned long long ullOffset,
               unsigned long long ullSize) {
  if (SizeToEndResolve(kMem, ullOffset, &ullSize) != KMemory::ErrorCode_None ||
      (ullSize != 0 &&
       kMem.OffsetStatusSizeGet(ullOffset, ullSize) != KMemory::OffsetStatus_Inside)) {
    sink.Wide(L"!! Error ! Offset out of limit !!\n");
    return;
  }
  sink.Wide(ullSize != 0 ? L"# Array data from offset " : L"# No data to show from offset ");
  // Offsets print as at least eight digits, more from 2^32 on.
  sink.Wide(MessageText().Text(L"'0x").Hexa(ullOffset, 8).Char(L'\'').Get());
  sink.Wide(L" to offset ");
  const unsigned long long ullLast = ullSize != 0 ? ullOffset + ullSize - 1 : ullOffset;
  sink.Wide(MessageText().Text(L"'0x").Hexa(ullLast, 8).Char(L'\'').Get());
  sink.Wide(L", length=");
  sink.Wide(MessageText().Decimal(ullSize).Text(L" byte(s).\n").Get());
  if (ullSize != 0) DataLinesDump(sink, kMem, ullOffset, ullSize);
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

void TraceDump(const MessageSink& sink, const KMemory& kMem, int lFlags, const void* pszName,
               unsigned long long ullOffset, unsigned long long ullSize) {
  if (pszName == nullptr) {
    sink.Wide(L"### Object KMemory Trace #\n");
  } else {
    sink.Wide(L"### Object KMemory '");
    if ((lFlags & TraceFlag_Wide) != 0) {
      sink.Wide(static_cast<const wchar_t*>(pszName));
    } else {
      sink.Narrow(static_cast<const char*>(pszName));
    }
    sink.Wide(L"' Trace #\n");
  }
  sink.Wide(MessageText()
                .Text(L"# Object address='0x")
                .Pointer(&kMem)
                .Text(L"', status='")
                .Text(ObjectStatusNameGet(kMem))
                .Text(L"' (code '")
                .Decimal(kMem.ObjectStatusGet())
                .Text(L"').\n")
                .Get());
  sink.Wide(MessageText()
                .Text(L"# Buffer address='0x")
                .Pointer(kMem.PointerGet())
                .Text(L"', workspace size='")
                .Decimal(kMem.SizeGet())
                .Text(L"' byte(s).\n")
                .Get());
  if ((lFlags & TraceFlag_Data) != 0) RangeDump(sink, kMem, ullOffset, ullSize);
  sink.Wide(L"### End #\n\n");
}

}  // namespace kmemory_internal

namespace ki = kmemory_internal;

void KMemory::TraceA(const char* pszName) const {
  ki::TraceDump(ki::ChannelSink(), *this, 0, pszName, 0, SizeToEnd);
}

void KMemory::TraceW(const wchar_t* pszName) const {
  ki::TraceDump(ki::ChannelSink(), *this, ki::TraceFlag_Wide, pszName, 0, SizeToEnd);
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
  ki::TraceDump(ki::ChannelSink(), *this, ki::TraceFlag_Data, pszName, ullOffset, ullSize);
}

void KMemory::TraceExW(const wchar_t* pszName, unsigned long long ullOffset,
                       unsigned long long ullSize) const {
  ki::TraceDump(ki::ChannelSink(), *this, ki::TraceFlag_Data | ki::TraceFlag_Wide, pszName,
                ullOffset, ullSize);
}

void KMemory::TraceEx(const CharUnit* pszName, unsigned long long ullOffset,
                      unsigned long long ullSize) const {
#if KMEMORY_UNICODE
  TraceExW(pszName, ullOffset, ullSize);
#else
  TraceExA(pszName, ullOffset, ullSize);
#endif
}

void KMemory::TraceExToA(TraceReceiver pReceiver, void* pContext, const char* pszName,
                         unsigned long long ullOffset, unsigned long long ullSize) const {
  if (pReceiver == nullptr) return;
  ki::TraceDump(ki::ReceiverSink(pReceiver, pContext), *this, ki::TraceFlag_Data, pszName,
                ullOffset, ullSize);
}

void KMemory::TraceExToW(TraceReceiver pReceiver, void* pContext, const wchar_t* pszName,
                         unsigned long long ullOffset, unsigned long long ullSize) const {
  if (pReceiver == nullptr) return;
  ki::TraceDump(ki::ReceiverSink(pReceiver, pContext), *this,
                ki::TraceFlag_Data | ki::TraceFlag_Wide, pszName, ullOffset, ullSize);
}

void KMemory::TraceExTo(TraceReceiver pReceiver, void* pContext, const CharUnit* pszName,
                        unsigned long long ullOffset, unsigned long long ullSize) const {
#if KMEMORY_UNICODE
  TraceExToW(pReceiver, pContext, pszName, ullOffset, ullSize);
#else
  TraceExToA(pReceiver, pContext, pszName, ullOffset, ullSize);
#endif
}
