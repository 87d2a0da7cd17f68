// kmem: the commands. Each takes the validated request, does its work through the matcher or
// one or two KMemory members, and returns the exit code; failures are thrown as kmem::Failure.
// main dispatches through the command table (cli_table.cpp), once.

#ifndef KMEM_COMMANDS_H_
#define KMEM_COMMANDS_H_

#include <functional>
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
// replace, remove, insert-every, remove-every, swap, reverse, move, fill.
int CommandEdit(const Request& request);

// The range options: --offset (default 0) and --length (default: to the end).
StreamRange RangeFromOptions(const Options& options);

// What an edit does to the loaded data, given the range; returns the summary line ("3 replaced").
typedef std::function<std::string(KMemory& kMem, unsigned long long ullOffset,
                                  unsigned long long ullLength)>
    EditStep;

// Loads the input, runs the step and stores the result where the options say; the input is
// not touched when anything fails.
int EditRun(const Options& options, const EditStep& step);

}  // namespace kmem

#endif  // KMEM_COMMANDS_H_
