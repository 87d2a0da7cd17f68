// kmem: the commands. Each takes the parsed options, does its work through one or two KMemory
// members, and returns the exit code; failures are thrown as kmem::Failure.

#ifndef KMEM_COMMANDS_H_
#define KMEM_COMMANDS_H_

#include <string>

#include "k_memory.h"
#include "options.h"
#include "stream_scan.h"

namespace kmem {

int CommandFind(const Options& options);
int CommandCount(const Options& options);
int CommandDump(const Options& options);
int CommandInfo(const Options& options);
// replace, remove, insert-every, remove-every, swap, reverse, move, fill.
int CommandEdit(const Options& options);

// The range options: --offset (default 0) and --length (default: to the end).
StreamRange RangeFromOptions(const Options& options);

}  // namespace kmem

#endif  // KMEM_COMMANDS_H_
