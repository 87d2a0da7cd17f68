// kmem: a command-line binary editor built on k_memory. main parses the command line, runs
// the command and turns a failure into its one error line and exit code.

#include <stdio.h>

#include <new>
#include <string>

#include "commands.h"
#include "failure.h"
#include "file_io.h"
#include "k_memory.h"
#include "options.h"

int main(int argc, char** argv) {
  kmem::ProcessPrepare();
  kmem::Options options;
  const KMemory kMem;
  const std::string sVersion = std::to_string(kMem.VersionMajorGet()) + "." +
                               std::to_string(kMem.VersionMinorGet()) + "." +
                               std::to_string(kMem.VersionRevisionGet());
  const int lParsed = kmem::CommandLineParse(argc, argv, sVersion, &options);
  if (lParsed >= 0) return lParsed;
  try {
    if (options.sCommand == "find") return kmem::CommandFind(options);
    if (options.sCommand == "count") return kmem::CommandCount(options);
    if (options.sCommand == "dump") return kmem::CommandDump(options);
    if (options.sCommand == "info") return kmem::CommandInfo(options);
    return kmem::CommandEdit(options);
  } catch (const kmem::Failure& failure) {
    fflush(stdout);
    fprintf(stderr, "kmem: %s\n", failure.sMessage.c_str());
    return failure.lExit;
  } catch (const std::bad_alloc&) {
    fprintf(stderr, "kmem: %s: out of memory\n", kmem::FileLabel(options.sFile).c_str());
    return kmem::kExitIo;
  }
}
