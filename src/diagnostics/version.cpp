// The version queries: constants fixed when the library is built, and their text on the
// debug-output channel.

#include "diagnostics/debug_output.h"
#include "diagnostics/message_text.h"
#include "k_memory.h"
#include "kernels/cpu_level.h"
#include "kernels/kernels.h"

// The build sets these; a compilation outside it still answers from what it can see.
#ifndef KMEMORY_VERSION_MAJOR
#define KMEMORY_VERSION_MAJOR 1
#endif
#ifndef KMEMORY_VERSION_MINOR
#define KMEMORY_VERSION_MINOR 0
#endif
#ifndef KMEMORY_VERSION_REVISION
#define KMEMORY_VERSION_REVISION 0
#endif
#ifndef KMEMORY_BUILD_DEBUG
#if defined(NDEBUG)
#define KMEMORY_BUILD_DEBUG 0
#else
#define KMEMORY_BUILD_DEBUG 1
#endif
#endif

namespace {

constexpr int kDebug = KMEMORY_BUILD_DEBUG ? 1 : 0;
#if defined(KMEMORY_STATIC)
constexpr int kDynamic = 0;
#else
constexpr int kDynamic = 1;
#endif
constexpr int kUnicode = KMEMORY_UNICODE ? 1 : 0;
constexpr int k32Bits = sizeof(void*) == 4 ? 1 : 0;
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "pointers are 32 or 64 bits wide");

// What VersionTrace prints for a flag: index 0 for 0, index 1 for 1.
const wchar_t* const pszYN[2] = {L"No", L"Yes"};

}  // namespace

int KMemory::VersionMajorGet() const { return KMEMORY_VERSION_MAJOR; }
int KMemory::VersionMinorGet() const { return KMEMORY_VERSION_MINOR; }
int KMemory::VersionRevisionGet() const { return KMEMORY_VERSION_REVISION; }

int KMemory::VersionDebugGet() const { return kDebug; }
int KMemory::VersionReleaseGet() const { return 1 - kDebug; }
int KMemory::VersionDynamicGet() const { return kDynamic; }
int KMemory::VersionStaticGet() const { return 1 - kDynamic; }
int KMemory::VersionAsciiGet() const { return 1 - kUnicode; }
int KMemory::VersionUnicodeGet() const { return kUnicode; }
int KMemory::Version32Get() const { return k32Bits; }
int KMemory::Version64Get() const { return 1 - k32Bits; }

void KMemory::VersionTrace() const {
  kmemory_internal::MessageText text;
  text.Text(L"## KMemory Version Trace\n# Major : ").Decimal(VersionMajorGet());
  text.Text(L".\n# Minor : ").Decimal(VersionMinorGet());
  text.Text(L".\n# Revision : ").Decimal(VersionRevisionGet());
  text.Text(L".\n# Debug : ").Text(pszYN[VersionDebugGet()]);
  text.Text(L".\n# Release : ").Text(pszYN[VersionReleaseGet()]);
  text.Text(L".\n# Dynamic : ").Text(pszYN[VersionDynamicGet()]);
  text.Text(L".\n# Static : ").Text(pszYN[VersionStaticGet()]);
  text.Text(L".\n# Ascii : ").Text(pszYN[VersionAsciiGet()]);
  text.Text(L".\n# Unicode : ").Text(pszYN[VersionUnicodeGet()]);
  text.Text(L".\n# 32 bits : ").Text(pszYN[Version32Get()]);
  text.Text(L".\n# 64 bits : ").Text(pszYN[Version64Get()]);
  text.Text(L".\n## End\n\n");
  kmemory_internal::DebugOutputW(text.Get());
}

// The level of the kernel table itself, so the answer is the level the kernels run at.
int KMemory::CpuLevelGet() const { return kmemory_internal::KernelsGet().lLevel; }

const char* KMemory::CpuLevelNameGet() const {
  return kmemory_internal::KernelLevelName(CpuLevelGet());
}
