// kmem's edit commands: the input streamed through one edit into the output. Nothing is read
// before the options, the range and the destination have been checked; a file result is
// written through a temporary file that replaces the target only once the edit has succeeded
// (file_io.h), and standard output receives the result as it is made.

#include <stdio.h>

#include <memory>

#include "commands.h"
#include "edits.h"
#include "failure.h"
#include "file_io.h"
#include "output.h"

namespace kmem {

int EditRun(const Request& request, RangeEdit* pEdit) {
  const Options& options = request.options;
  Progress progress(request.bQuiet);
  Input input(request.asInputs[0], request.destination.kind == Destination::Kind::kInPlace);
  const StreamRange range = RangeResolve(input, request.range);
  const unsigned long long ullLength = StreamRangeCheck(input, range);
  Output output(request.destination);
  EditStream stream(&input, &output, range, ullLength, &progress);
  const std::string sSummary = pEdit->Run(&stream);
  stream.Finish();
  // The input is closed before the result replaces it: Windows renames over no open file.
  input.Close();
  output.Commit();
  progress.Clear();
  // Silent on success, as sed and tr are: --stats and --json ask for the summary. --stats: a
  // line on standard error. --json: a JSON line, on standard output when the data went to a
  // file, else on standard error.
  if (!request.bStats && !request.bJson) return kExitSuccess;
  if (request.bJson) {
    const std::string sLine = "{\"command\":" + JsonString(options.sCommand) +
                              ",\"summary\":" + JsonString(sSummary) +
                              ",\"size\":" + std::to_string(output.SizeGet()) + "}\n";
    if (output.ToFile() && !request.bStats) {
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

namespace {

int EditCommand(const Request& request, std::unique_ptr<RangeEdit> (*pfnEdit)(const Request&)) {
  const std::unique_ptr<RangeEdit> pEdit = pfnEdit(request);
  return EditRun(request, pEdit.get());
}

}  // namespace

int CommandReplace(const Request& request) { return EditCommand(request, ReplaceEdit); }
int CommandRemove(const Request& request) { return EditCommand(request, RemoveEdit); }
int CommandInsertEvery(const Request& request) { return EditCommand(request, InsertEveryEdit); }
int CommandRemoveEvery(const Request& request) { return EditCommand(request, RemoveEveryEdit); }
int CommandSwap(const Request& request) { return EditCommand(request, SwapEdit); }
int CommandReverse(const Request& request) { return EditCommand(request, ReverseEdit); }
int CommandMove(const Request& request) { return EditCommand(request, MoveEdit); }
int CommandFill(const Request& request) { return EditCommand(request, FillEdit); }

}  // namespace kmem
