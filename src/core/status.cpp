// Object and offset statuses, result code names and size queries (the offset rules themselves
// are inline in core/object_internal.h, shared with the range checks).

#include "core/object_internal.h"
#include "k_memory.h"

// Derives an object's state from two fields, the block pointer and the size, and answers offset
// and size queries from the size alone. The four status tests cover the four null/zero
// combinations, so exactly one holds for any object. Result codes map to fixed text through two
// parallel switches. Nothing here changes the object or reads the workspace bytes.
int KMemory::ObjectStatusUnknownGet() const {
  return m_pBuffer == nullptr && m_ullSize != 0 ? 1 : 0;
}

int KMemory::ObjectStatusFreeGet() const { return m_pBuffer == nullptr && m_ullSize == 0 ? 1 : 0; }

int KMemory::ObjectStatusEmptyGet() const {
  return m_pBuffer != nullptr && m_ullSize == 0 ? 1 : 0;
}

int KMemory::ObjectStatusEnableGet() const {
  return m_pBuffer != nullptr && m_ullSize != 0 ? 1 : 0;
}

// The tests exclude one another, so their order does not affect the answer; what falls through is
// a null pointer with a non-zero size.
int KMemory::ObjectStatusGet() const {
  if (ObjectStatusFreeGet()) return ObjectStatus_Free;
  if (ObjectStatusEmptyGet()) return ObjectStatus_Empty;
  if (ObjectStatusEnableGet()) return ObjectStatus_Enable;
  return ObjectStatus_Unknown;
}

// Judged by the size only: the block pointer is not consulted, even when it is null.
int KMemory::OffsetStatusGet(unsigned long long ullOffset) const {
  return kmemory_internal::OffsetStatusOf(m_ullSize, ullOffset);
}

int KMemory::OffsetStatusSizeGet(unsigned long long ullOffset, unsigned long long ullSize) const {
  return kmemory_internal::OffsetStatusSizeOf(m_ullSize, ullOffset, ullSize);
}

// Returns a string literal, never null, which the caller must not free. A new code needs a case
// here and in ErrorCodeDescriptionGet, or both report it as unknown.
const char* KMemory::ErrorCodeNameGet(int lErrorCode) {
  switch (lErrorCode) {
    case ErrorCode_None:
      return "ErrorCode_None";
    case ErrorCode_Parameter:
      return "ErrorCode_Parameter";
    case ErrorCode_Allocation:
      return "ErrorCode_Allocation";
    case ErrorCode_OffsetLimit:
      return "ErrorCode_OffsetLimit";
    case ErrorCode_SpaceConflict:
      return "ErrorCode_SpaceConflict";
    default:
      return "ErrorCode_Unknown";
  }
}

const char* KMemory::ErrorCodeDescriptionGet(int lErrorCode) {
  switch (lErrorCode) {
    case ErrorCode_None:
      return "success";
    case ErrorCode_Parameter:
      return "a required pointer is null, or a block list is invalid";
    case ErrorCode_Allocation:
      return "the heap refused a block, or a size cannot be held";
    case ErrorCode_OffsetLimit:
      return "an offset or range does not lie where the operation needs it";
    case ErrorCode_SpaceConflict:
      return "two ranges overlap, or begin together with different lengths";
    default:
      return "unknown result code";
  }
}

unsigned long long KMemory::SizeGet() const { return m_ullSize; }

int KMemory::SizeGet(unsigned long long* pullSize, unsigned long long ullOffset) const {
  // Stored before the offset is judged, so a failure leaves 0, not a stale value. A null pullSize
  // still gets the result code.
  if (pullSize != nullptr) *pullSize = 0;
  switch (OffsetStatusGet(ullOffset)) {
    case OffsetStatus_Inside:
      // Cannot wrap, since an inside offset is below the size: 10 bytes at offset 4 leave 6.
      if (pullSize != nullptr) *pullSize = m_ullSize - ullOffset;
      return ErrorCode_None;
    // The end is a valid position with nothing after it: success, with the 0 stored above.
    case OffsetStatus_End:
      return ErrorCode_None;
    default:
      return ErrorCode_OffsetLimit;
  }
}
