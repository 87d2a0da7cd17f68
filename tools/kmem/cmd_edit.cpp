// kmem's edit commands: the input streamed through one edit into the output. Nothing is read
// before the options, the range and the destination have been checked; a file result is
// written through a temporary file that replaces the target only once the edit has succeeded
// (file_io.h), and standard output receives the result as it is made.

#include <stdio.h>

#include "commands.h"
#include "edits.h"
#include "failure.h"
#include "file_io.h"
#include "output.h"

namespace kmem {

namespace {

std::unique_ptr<RangeEdit> EditFromOptions(const Options& options) {
  const std::string& sCommand = options.sCommand;
  if (sCommand == "replace") return ReplaceEdit(options);
  if (sCommand == "remove") return RemoveEdit(options);
  if (sCommand == "insert-every") return InsertEveryEdit(options);
  if (sCommand == "remove-every") return RemoveEveryEdit(options);
  if (sCommand == "swap") return SwapEdit(options);
  if (sCommand == "reverse") return ReverseEdit(options);
  if (sCommand == "move") return MoveEdit(options);
  if (sCommand == "fill") return FillEdit(options);
  UsageFail("unknown command " + sCommand);
}

Destination DestinationFromOptions(const Options& options) {
  Destination destination;
  if (options.bInPlace) {
    destination.kind = Destination::Kind::kInPlace;
    destination.sPath = options.sFile;
  } else if (!options.sOutput.empty() && options.sOutput != "-") {
    destination.kind = Destination::Kind::kFile;
    destination.sPath = options.sOutput;
  }
  return destination;
}

}  // namespace

int EditRun(const Options& options, RangeEdit* pEdit) {
  if (options.bInPlace && options.sFile == "-") {
    UsageFail(options.sCommand + ": -i needs a FILE, not standard input");
  }
  const StreamRange range = RangeFromOptions(options);
  Progress progress(options.bQuiet);
  Input input(options.sFile, options.bInPlace);
  const unsigned long long ullLength = StreamRangeCheck(input, range);
  Output output(DestinationFromOptions(options));
  EditStream stream(&input, &output, range, ullLength, &progress);
  const std::string sSummary = pEdit->Run(&stream);
  stream.Finish();
  output.Commit();
  progress.Clear();
  if (options.bQuiet) return kExitSuccess;
  // The summary goes to standard output when the data went to a file, else to standard error.
  if (output.ToFile()) {
    ResultWriter writer(options.bJson);
    if (options.bJson) {
      writer.Field("command", options.sCommand);
      writer.Field("summary", sSummary);
      writer.Field("size", output.SizeGet());
      writer.LineEnd();
    } else {
      writer.Text("kmem " + options.sCommand + ": " + sSummary + "\n");
    }
    writer.Flush();
  } else {
    fprintf(stderr, "kmem %s: %s\n", options.sCommand.c_str(), sSummary.c_str());
  }
  return kExitSuccess;
}

int CommandEdit(const Options& options) {
  const std::unique_ptr<RangeEdit> pEdit = EditFromOptions(options);
  return EditRun(options, pEdit.get());
}

}  // namespace kmem
