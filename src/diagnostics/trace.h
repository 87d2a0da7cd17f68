// The text dump behind the Trace members. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_DIAGNOSTICS_TRACE_H_
#define K_MEMORY_SRC_DIAGNOSTICS_TRACE_H_

#include "diagnostics/debug_output.h"
#include "k_memory.h"

namespace kmemory_internal {

// What TraceDump writes besides the object lines, and how it reads the label.
enum TraceFlag {
  TraceFlag_Data = 1,  // describe the range and dump its bytes
  TraceFlag_Wide = 2,  // pszName is a wide string (else a narrow one)
};

// Writes the dump of kMem to sink, one message per piece: the title (with
// the label pszName when it is not null), the object line, the block line, with
// TraceFlag_Data the range line and the data lines of [ullOffset, ullOffset + ullSize)
// (ullSize accepts SizeToEnd), then the end line. A zero length gives the "No data" line; a
// SizeToEnd offset beyond the end, or a non-zero range not wholly inside the workspace, gives
// the error line in place of the range and data lines.
void TraceDump(const MessageSink& sink, const KMemory& kMem, int lFlags, const void* pszName,
               unsigned long long ullOffset, unsigned long long ullSize);

// The name of kMem's ObjectStatusGet() value, e.g. L"KMemory::ObjectStatus_Free"; any value
// other than Free, Empty and Enable gives L"KMemory::ObjectStatus_Unknown".
const wchar_t* ObjectStatusNameGet(const KMemory& kMem);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_DIAGNOSTICS_TRACE_H_
