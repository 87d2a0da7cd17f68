// Byte primitives. The results are those of the plain byte-by-byte loops; memmove, memcpy and
// memset do the work wherever they give the same bytes.

#include "core/primitives.h"

#include <stdint.h>
#include <string.h>

#include "core/size_limits.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

void CopyForward(unsigned char* pDestination, const unsigned char* pSource,
                 unsigned long long ullSize) {
  if (ullSize == 0 || pDestination == pSource) return;
  const uintptr_t uDestination = reinterpret_cast<uintptr_t>(pDestination);
  const uintptr_t uSource = reinterpret_cast<uintptr_t>(pSource);
  if (uDestination < uSource || uDestination - uSource >= ullSize) {
    // Either no overlap, or the destination lies below the source: increasing order reads
    // every source byte before it is overwritten, which is what memmove gives.
    memmove(pDestination, pSource, Bytes(ullSize));
    return;
  }
  // The destination starts inside the source, d bytes above it: the first d source bytes
  // repeat through the destination. Lay them down once, then double the repeated run.
  const unsigned long long ullPeriod = uDestination - uSource;
  unsigned long long ullDone = ullPeriod < ullSize ? ullPeriod : ullSize;
  memcpy(pDestination, pSource, Bytes(ullDone));
  while (ullDone < ullSize) {
    // pDestination[0, ullDone) already holds the periodic run that continues from here.
    const unsigned long long ullStep = ullDone < ullSize - ullDone ? ullDone : ullSize - ullDone;
    memcpy(pDestination + ullDone, pDestination, Bytes(ullStep));
    ullDone += ullStep;
  }
}

void CopyBackward(unsigned char* pDestination, const unsigned char* pSource,
                  unsigned long long ullSize) {
  if (ullSize == 0 || pDestination == pSource) return;
  const uintptr_t uDestination = reinterpret_cast<uintptr_t>(pDestination);
  const uintptr_t uSource = reinterpret_cast<uintptr_t>(pSource);
  if (uSource < uDestination || uSource - uDestination >= ullSize) {
    // No overlap, or the destination lies above the source: decreasing order reads every
    // source byte before it is overwritten, as memmove does.
    memmove(pDestination, pSource, Bytes(ullSize));
    return;
  }
  // The source starts inside the destination, d bytes above it: walking down, the last d
  // source bytes repeat towards the start of the destination. Lay them down at the top, then
  // double the repeated run downwards.
  const unsigned long long ullPeriod = uSource - uDestination;
  unsigned long long ullDone = ullPeriod < ullSize ? ullPeriod : ullSize;
  unsigned char* pTop = pDestination + (ullSize - ullDone);
  memcpy(pTop, pSource + (ullSize - ullDone), Bytes(ullDone));
  while (ullDone < ullSize) {
    const unsigned long long ullStep = ullDone < ullSize - ullDone ? ullDone : ullSize - ullDone;
    memcpy(pTop - ullStep, pTop + (ullDone - ullStep), Bytes(ullStep));
    pTop -= ullStep;
    ullDone += ullStep;
  }
}

void FillByte(unsigned char* pDestination, unsigned long long ullSize, unsigned char ucByte) {
  if (ullSize == 0) return;
  memset(pDestination, ucByte, Bytes(ullSize));
}

void FillPattern(unsigned char* pDestination, unsigned long long ullSize,
                 const unsigned char* pBlock, unsigned long long ullBlockSize) {
  if (ullSize == 0) return;
  if (ullBlockSize == 1) {
    memset(pDestination, pBlock[0], Bytes(ullSize));
    return;
  }
  // Only the pattern's first ullSize bytes can reach the destination.
  if (ullBlockSize > ullSize) ullBlockSize = ullSize;
  KernelsGet().edit.pFillPattern(pDestination, Bytes(ullSize), pBlock, Bytes(ullBlockSize));
}

void FillWith(unsigned char* pDestination, unsigned long long ullSize, const unsigned char* pBlock,
              unsigned long long ullBlockSize) {
  if (ullBlockSize == 1) {
    FillByte(pDestination, ullSize, pBlock[0]);
  } else {
    FillPattern(pDestination, ullSize, pBlock, ullBlockSize);
  }
}

}  // namespace kmemory_internal
