// C interface: the trace dump, the version and build variant, the CPU level and the debug
// receiver. The version and level members answer the same on every object, so a free object
// of the adapter's own asks them.

#include "c_interface/record.h"

using kmemory_c::ObjectOf;

// Sends a record's dump to the trace output or to a caller's receiver, and answers questions about
// the library itself. The dump functions work on the KMemory inside a constructed record and
// return nothing, so a caller gets no status from them. The version and CPU functions need no
// record: each builds a temporary KMemory, asks it and destroys it before returning. Off Windows
// one more function sets the debug receiver through a free function of the library.
void KMemory_TraceA(const KMemoryRecord* pkMem, const char* pszName) {
  ObjectOf(pkMem).TraceA(pszName);
}
void KMemory_TraceW(const KMemoryRecord* pkMem, const wchar_t* pszName) {
  ObjectOf(pkMem).TraceW(pszName);
}
void KMemory_Trace(const KMemoryRecord* pkMem, const KMemory_CharUnit* pszName) {
  ObjectOf(pkMem).Trace(pszName);
}
void KMemory_TraceExA(const KMemoryRecord* pkMem, const char* pszName, uint64_t ullOffset,
                      uint64_t ullSize) {
  ObjectOf(pkMem).TraceExA(pszName, ullOffset, ullSize);
}
void KMemory_TraceExW(const KMemoryRecord* pkMem, const wchar_t* pszName, uint64_t ullOffset,
                      uint64_t ullSize) {
  ObjectOf(pkMem).TraceExW(pszName, ullOffset, ullSize);
}
void KMemory_TraceEx(const KMemoryRecord* pkMem, const KMemory_CharUnit* pszName,
                     uint64_t ullOffset, uint64_t ullSize) {
  ObjectOf(pkMem).TraceEx(pszName, ullOffset, ullSize);
}
// The receiver needs no cast because record.h asserts that the C typedef and
// KMemory::TraceReceiver are one type; a mismatch stops the build. pContext is handed on unread.
void KMemory_TraceExToA(const KMemoryRecord* pkMem, KMemory_TraceReceiver pReceiver, void* pContext,
                        const char* pszName, uint64_t ullOffset, uint64_t ullSize) {
  ObjectOf(pkMem).TraceExToA(pReceiver, pContext, pszName, ullOffset, ullSize);
}
void KMemory_TraceExToW(const KMemoryRecord* pkMem, KMemory_TraceReceiver pReceiver, void* pContext,
                        const wchar_t* pszName, uint64_t ullOffset, uint64_t ullSize) {
  ObjectOf(pkMem).TraceExToW(pReceiver, pContext, pszName, ullOffset, ullSize);
}
void KMemory_TraceExTo(const KMemoryRecord* pkMem, KMemory_TraceReceiver pReceiver, void* pContext,
                       const KMemory_CharUnit* pszName, uint64_t ullOffset, uint64_t ullSize) {
  ObjectOf(pkMem).TraceExTo(pReceiver, pContext, pszName, ullOffset, ullSize);
}

// The temporary lives until the end of the return expression, so the int32_t is copied out before
// the destructor runs.
int32_t KMemory_VersionMajorGet(void) { return KMemory().VersionMajorGet(); }
int32_t KMemory_VersionMinorGet(void) { return KMemory().VersionMinorGet(); }
int32_t KMemory_VersionRevisionGet(void) { return KMemory().VersionRevisionGet(); }
int32_t KMemory_VersionDebugGet(void) { return KMemory().VersionDebugGet(); }
int32_t KMemory_VersionReleaseGet(void) { return KMemory().VersionReleaseGet(); }
int32_t KMemory_VersionDynamicGet(void) { return KMemory().VersionDynamicGet(); }
int32_t KMemory_VersionStaticGet(void) { return KMemory().VersionStaticGet(); }
int32_t KMemory_VersionAsciiGet(void) { return KMemory().VersionAsciiGet(); }
int32_t KMemory_VersionUnicodeGet(void) { return KMemory().VersionUnicodeGet(); }
int32_t KMemory_Version32Get(void) { return KMemory().Version32Get(); }
int32_t KMemory_Version64Get(void) { return KMemory().Version64Get(); }
void KMemory_VersionTrace(void) { KMemory().VersionTrace(); }
int32_t KMemory_CpuLevelGet(void) { return KMemory().CpuLevelGet(); }
// The pointer leaves after the temporary is gone, so the text it points to must not be stored
// inside the object.
const char* KMemory_CpuLevelNameGet(void) { return KMemory().CpuLevelNameGet(); }

#if !defined(_WIN32)
static_assert(std::is_same<KMemory_DebugReceiver, KMemoryDebugReceiver>::value,
              "the debug receivers differ");
// Takes no record, so the setting is not tied to one object; on Windows this function is not
// compiled at all.
void KMemory_DebugReceiverSet(KMemory_DebugReceiver pReceiver, void* pContext) {
  KMemoryDebugReceiverSet(pReceiver, pContext);
}
#endif
