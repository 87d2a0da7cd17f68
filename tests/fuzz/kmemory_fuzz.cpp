// The fuzz programs' entry: operation sequences on three KMemory objects, each call compared with a
// plain model: a std::vector of bytes and a flag for "holds a block", edited as the header's
// contracts say. Arguments take every shape a careless or hostile caller can give: patterns, sets
// and lists that lie in the object's own workspace (or another object's), SizeToEnd, sizes and
// offsets near 2^64, lists with invalid, inert and duplicate records, out-parameters inside the
// workspace, ranges long enough to cross the library's inner thresholds, lists shaped for each
// start filter. Some operations are checked as properties too: a repeated insertion undone by
// the matching suppression, swaps applied twice, a move and its opposite, a substitution's
// count against the count member's, a reverse find against the last each-occurrence entry, the
// First forms against the full ones, Set then Get in both orders, a dump to a receiver against
// the channel's text, moves and swaps of objects under a heap that refuses every request.
//
// Built with KMEMORY_FUZZ_HEAP_REFUSALS=1, each call may have its Nth heap request refused
// (heap_hook.h); a call that fails that way must leave the object exactly as it was, or as the
// header says for that member.
//
// Any mismatch prints what was called and aborts, which libFuzzer and the replay program
// report as a failure. The input producer is fuzz_input.h, the model and argument shapes
// fuzz_harness.h, the operations ops_<family>.cpp, listed in the table below.

#include <stddef.h>

#include <new>

#include "fuzz_operations.h"

namespace kmemory_fuzz {
namespace {

// Every operation, one entry each; the input picks one by its index.
struct OperationEntry {
  const char* pszName;
  void (*pRun)(Input& in, int i);
};

const OperationEntry kOperations[] = {
    {"status and size queries", OpStatus},
    {"SizeSet, Free and Empty", OpSizeSet},
    {"constructors", OpConstruct},
    {"operator=", OpAssign},
    {"operator+=", OpAppend},
    {"ByteCopy", OpByteCopy},
    {"BlockCopy", OpBlockCopy},
    {"ByteCopyExact and BlockCopyExact", OpCopyExact},
    {"BlockCopyTo", OpBlockCopyTo},
    {"ZeroFill and ByteFill", OpFill},
    {"BlockFill", OpBlockFill},
    {"ByteFind", [](Input& in, int i) { OpFind(in, i, kOpByteFind, false); }},
    {"BytesFind", [](Input& in, int i) { OpFind(in, i, kOpBytesFind, false); }},
    {"BlockFind", [](Input& in, int i) { OpFind(in, i, kOpBlockFind, false); }},
    {"BlocksFind", [](Input& in, int i) { OpFind(in, i, kOpBlocksFind, false); }},
    {"ByteCountGet", [](Input& in, int i) { OpCount(in, i, kOpByteCount); }},
    {"BytesCountGet", [](Input& in, int i) { OpCount(in, i, kOpBytesCount); }},
    {"BlockCountGet", [](Input& in, int i) { OpCount(in, i, kOpBlockCount); }},
    {"BlocksCountGet", [](Input& in, int i) { OpCount(in, i, kOpBlocksCount); }},
    {"ByteSubstitute", [](Input& in, int i) { OpBytesSubstitute(in, i, kOpByteSubstitute); }},
    {"BytesSubstitute", [](Input& in, int i) { OpBytesSubstitute(in, i, kOpBytesSubstitute); }},
    {"BlockSubstitute", [](Input& in, int i) { OpBlockReplace(in, i, kOpBlockSubstitute, false); }},
    {"BlocksSubstitute",
     [](Input& in, int i) { OpBlockReplace(in, i, kOpBlocksSubstitute, false); }},
    {"ByteSuppress", [](Input& in, int i) { OpBytesSuppress(in, i, kOpByteSuppress); }},
    {"BytesSuppress", [](Input& in, int i) { OpBytesSuppress(in, i, kOpBytesSuppress); }},
    {"BlockSuppress", [](Input& in, int i) { OpBlockReplace(in, i, kOpBlockSuppress, false); }},
    {"BlocksSuppress", [](Input& in, int i) { OpBlockReplace(in, i, kOpBlocksSuppress, false); }},
    {"insertion and concatenation", OpInsert},
    {"SpaceInsertEach, ByteInsertEach and BlockInsertEach", OpInsertEach},
    {"SpaceSuppress", OpSpaceSuppress},
    {"SpaceSuppressEach", OpSpaceSuppressEach},
    {"SpaceMove", OpMove},
    {"SpaceSwap", OpSwap},
    {"SpaceSwapSymetric and SpaceSwapAdjacent", OpSwapUnits},
    {"traces", OpTrace},
    {"version and CPU level", OpVersion},
    {"typed access", OpTypedAccess},
    {"KMemoryDebugReceiverSet", OpReceiver},
    {"repeated insertion undone (property)", OpInsertEachUndone},
    {"swap applied twice (property)", OpSwapTwice},
    {"move and its opposite (property)", OpMoveBack},
    {"BytesFindEach", [](Input& in, int i) { OpFindEach(in, i, kOpBytesFindEach); }},
    {"BlockFindEach", [](Input& in, int i) { OpFindEach(in, i, kOpBlockFindEach); }},
    {"BlocksFindEach", [](Input& in, int i) { OpFindEach(in, i, kOpBlocksFindEach); }},
    {"ByteFindLast", [](Input& in, int i) { OpFind(in, i, kOpByteFind, true); }},
    {"BytesFindLast", [](Input& in, int i) { OpFind(in, i, kOpBytesFind, true); }},
    {"BlockFindLast", [](Input& in, int i) { OpFind(in, i, kOpBlockFind, true); }},
    {"BlocksFindLast", [](Input& in, int i) { OpFind(in, i, kOpBlocksFind, true); }},
    {"BlockSubstituteFirst",
     [](Input& in, int i) { OpBlockReplace(in, i, kOpBlockSubstitute, true); }},
    {"BlocksSubstituteFirst",
     [](Input& in, int i) { OpBlockReplace(in, i, kOpBlocksSubstitute, true); }},
    {"BlockSuppressFirst", [](Input& in, int i) { OpBlockReplace(in, i, kOpBlockSuppress, true); }},
    {"BlocksSuppressFirst",
     [](Input& in, int i) { OpBlockReplace(in, i, kOpBlocksSuppress, true); }},
    {"checked typed values", OpValue},
    {"blocks handed over", OpHandover},
    {"moves, swaps and comparisons of objects", OpObjects},
    {"TraceExToA, TraceExToW, TraceExTo and KMemoryTraceExTextGet", OpTraceTo},
    {"ErrorCodeNameGet and ErrorCodeDescriptionGet", OpErrorCodes},
    {"reverse find and the last of each occurrence (property)", OpFindLastAgainstEach},
    {"First forms against the full forms (property)", OpFirstAgainstFull},
};
constexpr unsigned kOperationCount = sizeof kOperations / sizeof kOperations[0];

void RunOne(Input& in) {
  const int i = in.U8() % kObjects;
  const OperationEntry& entry = kOperations[in.U8() % kOperationCount];
  g_operation = entry.pszName;
  entry.pRun(in, i);
  g_operation = "after an operation";
  for (int j = 0; j < kObjects; ++j) {
    CheckUnchanged(j, "an object changed outside its operation");
    if (g_model[j].Size() > kTrimSize) {
      Obj(j).Free();
      g_model[j] = Model();
    }
  }
}

}  // namespace
}  // namespace kmemory_fuzz

using namespace kmemory_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* pucData, size_t uSize) {
  static const bool bReceiverSet = [] {
    KMemoryDebugReceiverSet(&Receive, &g_lContextA);
    return true;
  }();
  (void)bReceiverSet;
  ReceiverInstall(0);

  Input in(pucData, uSize);
  for (int i = 0; i < kObjects; ++i) {
    new (g_aucStorage[i]) KMemory();
    g_model[i] = Model();
  }
  // Each object starts with bytes from a short seed, so that patterns recur.
  for (int i = 0; i < kObjects; ++i) {
    // Most a few hundred bytes, one in sixteen from 2 KiB up to 10 KiB: ranges long enough
    // for every unrolled loop and for the filters that serve long ranges only.
    const unsigned uRaw = in.U16();
    const size_t uLength = uRaw >= 0xF000 ? 2048 + (uRaw - 0xF000) * 2 : uRaw % 1100;
    Bytes seed(1 + in.U8() % 7);
    for (auto& uc : seed) uc = GenByte(in);
    Bytes content(uLength);
    for (size_t j = 0; j < uLength; ++j) content[j] = seed[j % seed.size()];
    if (uLength != 0 && Obj(i).BlockCopyExact(content.data(), uLength) == kNone) {
      g_model[i].bBlock = true;
      g_model[i].v = content;
    }
    g_operation = "setup";
    CheckUnchanged(i, "setup");
  }
  for (int lOperations = 0; lOperations < kMaxOperations && !in.Empty(); ++lOperations) {
    RunOne(in);
  }
  for (int i = 0; i < kObjects; ++i) Obj(i).~KMemory();
  return 0;
}
