// kmem: the edit steps, one per command. Each checks its own options before anything is read
// (a usage failure), and returns the step that runs one or two KMemory members on the data.

#ifndef KMEM_EDITS_H_
#define KMEM_EDITS_H_

#include "commands.h"

namespace kmem {

// Matcher::Substitute, Matcher::Suppress (the pattern edits), SpaceSuppress (a range).
EditStep ReplaceStep(const Request& request);
EditStep RemoveStep(const Request& request);
EditStep InsertEveryStep(const Options& options);  // BlockInsertEach
EditStep RemoveEveryStep(const Options& options);  // SpaceSuppressEach
EditStep SwapStep(const Options& options);         // SpaceSwapAdjacent
EditStep ReverseStep(const Options& options);      // SpaceSwapSymetric
EditStep MoveStep(const Options& options);         // SpaceMove
EditStep FillStep(const Options& options);         // BlockFill

// "FILE: COMMAND at offset X, length Y (the data holds N bytes)": the context of a library
// failure.
std::string EditContext(const Options& options, const KMemory& kMem, unsigned long long ullOffset,
                        unsigned long long ullLength);

}  // namespace kmem

#endif  // KMEM_EDITS_H_
