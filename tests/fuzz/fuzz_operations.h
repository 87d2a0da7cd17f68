// The operations of the fuzz programs, one function per member or group of members, each
// drawing its arguments from the input, calling the library on object i and settling the
// result against the model. The families live in ops_<family>.cpp; kmemory_fuzz.cpp lists
// every operation in one table, so a new member is one function and one entry.

#ifndef K_MEMORY_TESTS_FUZZ_FUZZ_OPERATIONS_H_
#define K_MEMORY_TESTS_FUZZ_FUZZ_OPERATIONS_H_

#include "fuzz_harness.h"
#include "fuzz_input.h"

namespace kmemory_fuzz {

// Which member a function that models several of one family calls.
enum Operation {
  kOpByteFind,
  kOpBytesFind,
  kOpBlockFind,
  kOpBlocksFind,
  kOpByteCount,
  kOpBytesCount,
  kOpBlockCount,
  kOpBlocksCount,
  kOpBytesFindEach,
  kOpBlockFindEach,
  kOpBlocksFindEach,
  kOpByteSubstitute,
  kOpBytesSubstitute,
  kOpBlockSubstitute,
  kOpBlocksSubstitute,
  kOpByteSuppress,
  kOpBytesSuppress,
  kOpBlockSuppress,
  kOpBlocksSuppress,
};

// Statuses, sizes, lifecycle, whole objects and blocks handed over (ops_objects.cpp).
void OpStatus(Input& in, int i);
void OpSizeSet(Input& in, int i);
void OpConstruct(Input& in, int i);
void OpAssign(Input& in, int i);
void OpAppend(Input& in, int i);
void OpHandover(Input& in, int i);
void OpObjects(Input& in, int i);

// Copy and fill (ops_copy.cpp).
void OpByteCopy(Input& in, int i);
void OpBlockCopy(Input& in, int i);
void OpCopyExact(Input& in, int i);
void OpBlockCopyTo(Input& in, int i);
void OpFill(Input& in, int i);
void OpBlockFill(Input& in, int i);

// Finds, each-occurrence finds and counts (ops_search.cpp).
void OpFind(Input& in, int i, Operation op, bool bLast);
void OpFindEach(Input& in, int i, Operation op);
void OpCount(Input& in, int i, Operation op);
void OpFindLastAgainstEach(Input& in, int i);

// Substitution and suppression of content (ops_edit.cpp).
void OpBytesSubstitute(Input& in, int i, Operation op);
void OpBlockReplace(Input& in, int i, Operation op, bool bFirst);
void OpBytesSuppress(Input& in, int i, Operation op);
void OpFirstAgainstFull(Input& in, int i);

// Insertion, space suppression, moves and swaps, and their inverse pairs (ops_space.cpp).
void OpInsert(Input& in, int i);
void OpInsertEach(Input& in, int i);
void OpSpaceSuppress(Input& in, int i);
void OpSpaceSuppressEach(Input& in, int i);
void OpMove(Input& in, int i);
void OpSwap(Input& in, int i);
void OpSwapUnits(Input& in, int i);
void OpInsertEachUndone(Input& in, int i);
void OpSwapTwice(Input& in, int i);
void OpMoveBack(Input& in, int i);

// Typed access and checked values (ops_values.cpp).
void OpTypedAccess(Input& in, int i);
void OpValue(Input& in, int i);

// Traces, version, CPU level, result code texts, the debug receiver (ops_trace.cpp).
void OpTrace(Input& in, int i);
void OpVersion(Input& in, int i);
void OpReceiver(Input& in, int i);
// Installs the fuzz programs' receiver of kind 0 or 1 (counting, two contexts) or 2 (silent).
void ReceiverInstall(int lKind);
void OpTraceTo(Input& in, int i);
void OpErrorCodes(Input& in, int i);

}  // namespace kmemory_fuzz

#endif  // K_MEMORY_TESTS_FUZZ_FUZZ_OPERATIONS_H_
