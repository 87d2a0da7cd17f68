// Diagnostics: the traces and dumps, the version and CPU level queries, the debug receiver.

#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_operations.h"

namespace kmemory_fuzz {

// ---- Trace, version, receiver --------------------------------------------------------------

namespace {

// A trace label, narrow and wide, or none: any bytes but 0, and any value a wchar_t can hold,
// surrogates and values past U+10FFFF included.
struct Label {
  std::string narrow;
  std::wstring wide;
  bool bNull;

  explicit Label(Input& in) {
    const size_t uLabel = in.U8() % 12;
    for (size_t j = 0; j < uLabel; ++j) {
      const unsigned char uc = in.U8();
      narrow.push_back(static_cast<char>(uc != 0 ? uc : '?'));
      const unsigned uWide = (uc & 0x80) != 0 ? in.U32() : uc;
      wide.push_back(static_cast<wchar_t>(uWide != 0 ? uWide : L'?'));
    }
    bNull = in.U8() % 5 == 0;
  }
  const char* Narrow() const { return bNull ? nullptr : narrow.c_str(); }
  const wchar_t* Wide() const { return bNull ? nullptr : wide.c_str(); }
#if KMEMORY_UNICODE
  const KMemory::CharUnit* Own() const { return Wide(); }
#else
  const KMemory::CharUnit* Own() const { return Narrow(); }
#endif
};

// The receiver installed last, put back after a capture of the channel.
int g_lReceiverKind = 0;

}  // namespace

void ReceiverInstall(int lKind) {
  g_lReceiverKind = lKind;
  switch (lKind) {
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

namespace {

// The messages a receiver got, joined, and how many there were.
struct Capture {
  std::string text;
  unsigned long long ullMessages = 0;
  static void Receive(const char* pszMessage, void* pContext) {
    Capture* pCapture = static_cast<Capture*>(pContext);
    pCapture->text += pszMessage;
    ++pCapture->ullMessages;
  }
};

}  // namespace

void OpTrace(Input& in, int i) {
  const KMemory& k = Obj(i);
  const ull S = g_model[i].Size();
  Label label(in);
  const char* pszNarrow = label.Narrow();
  const wchar_t* pszWide = label.Wide();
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

void OpReceiver(Input& in, int) { ReceiverInstall(in.U8() % 3); }

// TraceExToA, TraceExToW and TraceExTo, and KMemoryTraceExTextGet, held to the channel: each
// gives exactly the messages, in the same order, that the matching TraceEx member sends on the
// debug channel (captured by a receiver installed for the comparison), and the dump's text says
// what the range is (no data, or out of limit, by the order of checks). A null receiver sends
// nothing, and a null string is refused.
void OpTraceTo(Input& in, int i) {
  const KMemory& k = Obj(i);
  const ull S = g_model[i].Size();
  Label label(in);
  const ull ullOffset = GenOffset(in, S);
  ull ullLength = GenLength(in, S, ullOffset);
  if (in.Bit() && ullLength != kEnd) ullLength %= 300;
  const unsigned char ucForm = in.U8() % 4;
  Describe("dump of object %d (%llu bytes), form %d, range %llu, %llu", i, S, ucForm, ullOffset,
           ullLength);

  Capture channel, direct;
  KMemoryDebugReceiverSet(&Capture::Receive, &channel);
  switch (ucForm) {
    case 0:
    case 3:
      k.TraceExA(label.Narrow(), ullOffset, ullLength);
      break;
    case 1:
      k.TraceExW(label.Wide(), ullOffset, ullLength);
      break;
    default:
      k.TraceEx(label.Own(), ullOffset, ullLength);
      break;
  }
  ReceiverInstall(g_lReceiverKind);

  switch (ucForm) {
    case 0:
      k.TraceExToA(&Capture::Receive, &direct, label.Narrow(), ullOffset, ullLength);
      break;
    case 1:
      k.TraceExToW(&Capture::Receive, &direct, label.Wide(), ullOffset, ullLength);
      break;
    case 2:
      k.TraceExTo(&Capture::Receive, &direct, label.Own(), ullOffset, ullLength);
      break;
    default: {
      Expect(KMemoryTraceExTextGet(nullptr, k, label.Narrow(), ullOffset, ullLength) == kParameter,
             "KMemoryTraceExTextGet into no string");
      direct.text = "left over";
      Expect(KMemoryTraceExTextGet(&direct.text, k, label.Narrow(), ullOffset, ullLength) == kNone,
             "KMemoryTraceExTextGet");
      direct.ullMessages = channel.ullMessages;
      break;
    }
  }
  Expect(direct.ullMessages == channel.ullMessages, "the number of messages of a dump");
  Expect(direct.text == channel.text, "the text of a dump given to a receiver");

  ull ullResolved = ullLength;
  const bool bError = Resolve(S, ullOffset, &ullResolved) != kNone ||
                      (ullResolved != 0 && !Inside(S, ullOffset, ullResolved));
  Expect((channel.text.find("!! Error ! Offset out of limit !!") != std::string::npos) == bError,
         "a dump of a range not inside says so, and only then");
  if (!bError) {
    Expect((channel.text.find("No data") != std::string::npos) == (ullResolved == 0),
           "a dump of no bytes says so");
  }
  Capture none;
  k.TraceExToA(nullptr, &none, label.Narrow(), ullOffset, ullLength);
  k.TraceExToW(nullptr, &none, label.Wide(), ullOffset, ullLength);
  CheckUnchanged(i, "a dump changed the object");
}

// ErrorCodeNameGet and ErrorCodeDescriptionGet: the five codes by name, any other value as
// unknown; static text, never null, descriptions in lower case without a final stop.
void OpErrorCodes(Input& in, int) {
  static const struct {
    int lCode;
    const char* pszName;
  } kCodes[] = {{kNone, "ErrorCode_None"},
                {kParameter, "ErrorCode_Parameter"},
                {kAllocation, "ErrorCode_Allocation"},
                {kOffsetLimit, "ErrorCode_OffsetLimit"},
                {kSpaceConflict, "ErrorCode_SpaceConflict"}};
  int lCode;
  switch (in.U8() % 4) {
    case 0:
      lCode = kCodes[in.U8() % 5].lCode;
      break;
    case 1:
      lCode = static_cast<int>(in.U32());
      break;
    case 2:
      lCode = kCodes[in.U8() % 5].lCode + (in.Bit() ? 1 : -1);
      break;
    default:
      lCode = in.Bit() ? -1 : 0x7FFFFFFF;
      break;
  }
  Describe("ErrorCodeNameGet and ErrorCodeDescriptionGet of %d", lCode);
  const char* pszName = KMemory::ErrorCodeNameGet(lCode);
  const char* pszDescription = KMemory::ErrorCodeDescriptionGet(lCode);
  Expect(pszName != nullptr && pszDescription != nullptr, "a code text is null");
  const char* pszWant = "ErrorCode_Unknown";
  for (const auto& code : kCodes) {
    if (code.lCode == lCode) pszWant = code.pszName;
  }
  Expect(strcmp(pszName, pszWant) == 0, "the name of a result code");
  const size_t uLength = strlen(pszDescription);
  Expect(uLength != 0 && pszDescription[uLength - 1] != '.', "a description ends with a stop");
  for (size_t j = 0; j < uLength; ++j) {
    Expect(pszDescription[j] < 'A' || pszDescription[j] > 'Z', "a description not in lower case");
  }
  const bool bKnown = strcmp(pszWant, "ErrorCode_Unknown") != 0;
  Expect((strcmp(pszDescription, "unknown result code") == 0) == !bKnown,
         "the description of an unknown code");
  if (lCode == kNone) Expect(strcmp(pszDescription, "success") == 0, "the description of None");
  Expect(KMemory::ErrorCodeNameGet(lCode) == pszName, "a code's name is not static text");
}

}  // namespace kmemory_fuzz
