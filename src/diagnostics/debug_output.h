// The routines every diagnostic text goes through to the debug-output channel. Each call is
// one message. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_DIAGNOSTICS_DEBUG_OUTPUT_H_
#define K_MEMORY_SRC_DIAGNOSTICS_DEBUG_OUTPUT_H_

namespace kmemory_internal {

// Sends a narrow string as it is. A null string sends nothing.
void DebugOutputA(const char* pszMessage);

// Sends a wide string (off Windows, converted to UTF-8). A null string sends nothing.
void DebugOutputW(const wchar_t* pszMessage);

// Expands a wide format in the Windows runtime's dialect ("%d", "%I64u", "%08X", "%p", "%s"
// for a wide string, "%c" for a wide character) into a heap buffer of 512 characters, doubled
// until the text fits, and sends it as one message. A null format, or a heap that refuses the
// buffer, sends nothing.
void DebugPrintW(const wchar_t* pszFormat, ...);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_DIAGNOSTICS_DEBUG_OUTPUT_H_
