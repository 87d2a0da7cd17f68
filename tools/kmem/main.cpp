// kmem: a command-line binary editor built on k_memory. main parses the command line, runs
// the command and turns a failure into its one error line and exit code.

#include <stdio.h>

#include <new>
#include <string>

#include "cli.h"
#include "commands.h"
#include "failure.h"
#include "file_io.h"
#include "k_memory.h"
#include "options.h"
#include "request.h"

int main(int argc, char** argv) {
  kmem::ProcessPrepare();
  kmem::Options options;
  const KMemory kMem;
  const std::string sVersion = std::to_string(kMem.VersionMajorGet()) + "." +
                               std::to_string(kMem.VersionMinorGet()) + "." +
                               std::to_string(kMem.VersionRevisionGet());
  const int lParsed = kmem::CommandLineParse(argc, argv, sVersion, &options);
  if (lParsed >= 0) return lParsed;
  const kmem::CommandSpec* pCommand = kmem::CommandLookup(options.sCommand);
  try {
    // Everything the command line says is checked before any input is opened.
    const kmem::Request request = kmem::RequestBuild(options, pCommand);
    return pCommand->pfnRun(request);
  } catch (const kmem::Failure& failure) {
    fflush(stdout);
    fprintf(stderr, "kmem: %s\n", failure.sMessage.c_str());
    return failure.lExit;
  } catch (const std::bad_alloc&) {
    fprintf(
        stderr, "kmem: %s: out of memory\n",
        options.asFiles.empty() ? "standard input" : kmem::FileLabel(options.asFiles[0]).c_str());
    return kmem::kExitIo;
  }
}
