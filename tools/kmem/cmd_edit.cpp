// kmem's edit commands: load, one edit through the library, store. The input is read whole
// into one object; nothing is written anywhere until the edit has succeeded, and the store
// itself never leaves a half-written file (file_io.h).

#include <stdio.h>

#include "commands.h"
#include "edits.h"
#include "failure.h"
#include "file_io.h"
#include "output.h"

namespace kmem {

int EditRun(const Options& options, const EditStep& step) {
  if (options.bInPlace && options.sFile == "-") {
    UsageFail(options.sCommand + ": -i needs a FILE, not standard input");
  }
  const StreamRange range = RangeFromOptions(options);
  Progress progress(options.bQuiet);
  KMemory kMem;
  InputLoad(options.sFile, &kMem, &progress);
  progress.Stage(options.sCommand.c_str(), 0);
  const std::string sSummary =
      step(kMem, range.ullOffset, range.bLengthGiven ? range.ullLength : KMemory::SizeToEnd);
  OutputStore(kMem, options, &progress);
  progress.Clear();
  // Silent on success, as sed and tr are: --stats and --json ask for the summary.
  if (!options.bStats && !options.bJson) return kExitSuccess;
  // --stats: a line on standard error. --json: a JSON line, on standard output when the data
  // went to a file, else on standard error.
  const bool bToFile = options.bInPlace || (!options.sOutput.empty() && options.sOutput != "-");
  if (options.bJson) {
    const std::string sLine = "{\"command\":" + JsonString(options.sCommand) +
                              ",\"summary\":" + JsonString(sSummary) +
                              ",\"size\":" + std::to_string(kMem.SizeGet()) + "}\n";
    if (bToFile) {
      ResultWriter writer(false);
      writer.Text(sLine);
      writer.Flush();
    } else {
      fputs(sLine.c_str(), stderr);
    }
  } else {
    fprintf(stderr, "kmem %s: %s\n", options.sCommand.c_str(), sSummary.c_str());
  }
  return kExitSuccess;
}

int CommandEdit(const Request& request) {
  const Options& options = request.options;
  const std::string& sCommand = options.sCommand;
  if (sCommand == "replace") return EditRun(options, ReplaceStep(request));
  if (sCommand == "remove") return EditRun(options, RemoveStep(request));
  if (sCommand == "insert-every") return EditRun(options, InsertEveryStep(options));
  if (sCommand == "remove-every") return EditRun(options, RemoveEveryStep(options));
  if (sCommand == "swap") return EditRun(options, SwapStep(options));
  if (sCommand == "reverse") return EditRun(options, ReverseStep(options));
  if (sCommand == "move") return EditRun(options, MoveStep(options));
  if (sCommand == "fill") return EditRun(options, FillStep(options));
  UsageFail("unknown command " + sCommand);
}

}  // namespace kmem
