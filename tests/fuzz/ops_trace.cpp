// Diagnostics: the traces and dumps, the version and CPU level queries, the debug receiver.

#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_operations.h"

namespace kmemory_fuzz {

// ---- Trace, version, receiver --------------------------------------------------------------

void OpTrace(Input& in, int i) {
  const KMemory& k = Obj(i);
  const ull S = g_model[i].Size();
  std::string narrow;
  std::wstring wide;
  const size_t uLabel = in.U8() % 12;
  for (size_t j = 0; j < uLabel; ++j) {
    const unsigned char uc = in.U8();
    narrow.push_back(static_cast<char>(uc != 0 ? uc : '?'));
    // Any value a wchar_t can hold, surrogates and values past U+10FFFF included.
    const unsigned uWide = (uc & 0x80) != 0 ? in.U32() : uc;
    wide.push_back(static_cast<wchar_t>(uWide != 0 ? uWide : L'?'));
  }
  const bool bNull = in.U8() % 5 == 0;
  const char* pszNarrow = bNull ? nullptr : narrow.c_str();
  const wchar_t* pszWide = bNull ? nullptr : wide.c_str();
  const ull ullOffset = GenOffset(in, S);
  ull ullLength = GenLength(in, S, ullOffset);
  if (in.Bit() && ullLength != kEnd) ullLength %= 300;
  Arm(in);
  switch (in.U8() % 7) {
    case 0:
      g_operation = "TraceA";
      k.TraceA(pszNarrow);
      break;
    case 1:
      g_operation = "TraceW";
      k.TraceW(pszWide);
      break;
    case 2:
      g_operation = "Trace";
#if KMEMORY_UNICODE
      k.Trace(pszWide);
#else
      k.Trace(pszNarrow);
#endif
      break;
    case 3:
      g_operation = "TraceExA";
      k.TraceExA(pszNarrow, ullOffset, ullLength);
      break;
    case 4:
      g_operation = "TraceExW";
      k.TraceExW(pszWide, ullOffset, ullLength);
      break;
    case 5:
      g_operation = "TraceEx";
#if KMEMORY_UNICODE
      k.TraceEx(pszWide, ullOffset, ullLength);
#else
      k.TraceEx(pszNarrow, ullOffset, ullLength);
#endif
      break;
    default:
      g_operation = "VersionTrace";
      k.VersionTrace();
      break;
  }
  Disarm();
  CheckUnchanged(i, "a trace changed the object");
}

void OpVersion(Input&, int i) {
  g_operation = "version queries";
  const KMemory& k = Obj(i);
  Expect(k.VersionMajorGet() == 1 && k.VersionMinorGet() >= 0 && k.VersionRevisionGet() >= 0,
         "version numbers");
  Expect(k.VersionDebugGet() + k.VersionReleaseGet() == 1, "Debug and Release flags");
  Expect(k.VersionDynamicGet() + k.VersionStaticGet() == 1, "Dynamic and Static flags");
  Expect(k.VersionUnicodeGet() + k.VersionAsciiGet() == 1, "Unicode and Ascii flags");
  Expect(k.VersionUnicodeGet() == (KMEMORY_UNICODE ? 1 : 0), "Unicode flag");
  Expect(k.Version32Get() == (sizeof(void*) == 4 ? 1 : 0), "32 bits flag");
  Expect(k.Version64Get() == (sizeof(void*) == 8 ? 1 : 0), "64 bits flag");
  // The kernel level: one of the four, named as such, and never above a cap in KMEMORY_CPU.
  static const char* const kLevelNames[] = {"generic", "sse4.2", "avx2", "avx512", "neon"};
  const int lLevel = k.CpuLevelGet();
  Expect(lLevel >= KMemory::CpuLevel_Generic && lLevel <= KMemory::CpuLevel_Neon, "CpuLevelGet");
  Expect(k.CpuLevelNameGet() != nullptr && strcmp(k.CpuLevelNameGet(), kLevelNames[lLevel]) == 0,
         "CpuLevelNameGet");
  if (const char* pszCap = getenv("KMEMORY_CPU")) {
    for (int lCap = 0; lCap < 5; ++lCap) {
      if (strcmp(pszCap, kLevelNames[lCap]) == 0) Expect(lLevel <= lCap, "a level above its cap");
    }
  }
  CheckUnchanged(i, "a version query changed the object");
}

void OpReceiver(Input& in, int) {
  switch (in.U8() % 3) {
    case 0:
      KMemoryDebugReceiverSet(&Receive, &g_lContextA);
      break;
    case 1:
      KMemoryDebugReceiverSet(&Receive, &g_lContextB);
      break;
    default:
      KMemoryDebugReceiverSet(&Silent, nullptr);
      break;
  }
}

}  // namespace kmemory_fuzz
