// kmem: the commands. Each takes the validated request, does its work through the matcher or
// one or two KMemory members, and returns the exit code; failures are thrown as kmem::Failure.
// main dispatches through the command table (cli_table.cpp), once.

#ifndef KMEM_COMMANDS_H_
#define KMEM_COMMANDS_H_

#include <string>

#include "k_memory.h"
#include "options.h"
#include "request.h"
#include "stream_scan.h"

namespace kmem {

// One command of the table: its name, the arguments its usage line shows, a one-line summary
// (--help, kmem help) and the paragraph the man page gives it.
struct CommandSpec {
  const char* pszName;
  const char* pszArguments;
  const char* pszSummary;
  const char* pszDescription;
  int (*pfnRun)(const Request& request);
};

int CommandFind(const Request& request);
int CommandCount(const Request& request);
int CommandDump(const Request& request);
// dump -r: xxd's text back into bytes (cmd_dump_reverse.cpp).
int DumpReverse(const Request& request);
int CommandInfo(const Request& request);
// The edits (cmd_edit.cpp): each streams its input through one edit (edits.h).
int CommandReplace(const Request& request);
int CommandRemove(const Request& request);
int CommandInsertEvery(const Request& request);
int CommandRemoveEvery(const Request& request);
int CommandSwap(const Request& request);
int CommandReverse(const Request& request);
int CommandMove(const Request& request);
int CommandFill(const Request& request);

}  // namespace kmem

#endif  // KMEM_COMMANDS_H_
