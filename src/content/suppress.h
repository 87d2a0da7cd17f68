// Content suppression: the in-place compaction behind ByteSuppress and BytesSuppress. The block
// forms rebuild the workspace with the substitution's cores (content/substitute.h), replacing
// each occurrence by nothing. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_CONTENT_SUPPRESS_H_
#define K_MEMORY_SRC_CONTENT_SUPPRESS_H_

#include "content/scan.h"

namespace kmemory_internal {

// Each compacts [pStart, pStart + ullSize), which its caller has found to lie inside the
// workspace, and returns n, the number of bytes it dropped: the first ullSize - n bytes then
// hold the kept bytes in the order they had, and the last n bytes are left over (their values
// are unspecified; the caller moves the tail over them or cuts them off). Nothing is read
// outside the range, and each write lands at or below the byte being read.

// Drops every byte equal to ucByte.
unsigned long long SuppressByte(unsigned char* pStart, unsigned long long ullSize,
                                unsigned char ucByte);

// Drops every byte equal to a member of the set. The second form takes a set built by
// ByteSetBuild. REQUIRES: pBytes is not null when ullBytesCount > 0, and does not overlap the
// range.
unsigned long long SuppressBytes(unsigned char* pStart, unsigned long long ullSize,
                                 const unsigned char* pBytes, unsigned long long ullBytesCount);
unsigned long long SuppressBytes(unsigned char* pStart, unsigned long long ullSize,
                                 const ByteSet& set);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CONTENT_SUPPRESS_H_
