// kmem dump -r: xxd's text (kmem dump's or xxd's own) back into bytes, as xxd -r does. Lines
// are read a chunk at a time; each line's bytes go where its offset says: a gap after the
// bytes written so far is filled with zero bytes (xxd -r seeks there, which reads back the
// same), an offset before them is refused (standard output cannot go back). The bytes go out
// as they are made: to standard output, or with -o to a file through the safe store.

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>

#include "commands.h"
#include "dump_text.h"
#include "failure.h"
#include "file_io.h"

namespace kmem {

namespace {

// Appends ullCount zero bytes: the gap before a line's offset.
void ZerosWrite(Output* pOutput, unsigned long long ullCount) {
  static const unsigned char kZeros[4096] = {};
  while (ullCount != 0) {
    const size_t uPiece =
        static_cast<size_t>(std::min<unsigned long long>(ullCount, sizeof(kZeros)));
    pOutput->Write(kZeros, uPiece);
    ullCount -= uPiece;
  }
}

}  // namespace

int DumpReverse(const Request& request) {
  const std::string& sInput = request.asInputs[0];
  Progress progress(request.bQuiet);
  Input input(sInput);
  Output output(request.destination);
  std::string sPending;  // the start of a line whose end is in the next chunk
  unsigned long long ullWritten = 0, ullLine = 0;
  std::unique_ptr<char[]> pcChunk(new char[1 << 16]);
  auto lineTake = [&](const char* pcLine, size_t uSize) {
    ++ullLine;
    if (uSize != 0 && pcLine[uSize - 1] == '\r') --uSize;
    unsigned long long ullOffset = 0;
    unsigned char aucBytes[16];
    size_t uCount = 0;
    if (!DumpTextReader::LineParse(pcLine, uSize, &ullOffset, aucBytes, &uCount)) return;
    if (ullOffset < ullWritten) {
      UsageFail(FileLabel(sInput) + ": line " + std::to_string(ullLine) + " goes back to offset " +
                std::to_string(ullOffset) + ", before the " + std::to_string(ullWritten) +
                " bytes already written");
    }
    ZerosWrite(&output, ullOffset - ullWritten);
    output.Write(aucBytes, uCount);
    ullWritten = ullOffset + uCount;
  };
  for (;;) {
    const size_t uGot = input.Read(pcChunk.get(), 1 << 16);
    if (uGot == 0) break;
    size_t uFrom = 0;
    for (;;) {
      const char* pcEnd =
          static_cast<const char*>(memchr(pcChunk.get() + uFrom, '\n', uGot - uFrom));
      if (pcEnd == nullptr) break;
      const size_t uEnd = static_cast<size_t>(pcEnd - pcChunk.get());
      if (!sPending.empty()) {
        sPending.append(pcChunk.get() + uFrom, uEnd - uFrom);
        lineTake(sPending.data(), sPending.size());
        sPending.clear();
      } else {
        lineTake(pcChunk.get() + uFrom, uEnd - uFrom);
      }
      uFrom = uEnd + 1;
    }
    // A line is at most a few hundred bytes in any text xxd reads; past 1 MiB it is not one.
    if (sPending.size() + (uGot - uFrom) > (size_t{1} << 20)) {
      UsageFail(FileLabel(sInput) + ": line " + std::to_string(ullLine + 1) +
                " is longer than 1 MiB: not a dump");
    }
    sPending.append(pcChunk.get() + uFrom, uGot - uFrom);
  }
  if (!sPending.empty()) lineTake(sPending.data(), sPending.size());
  output.Commit();
  progress.Clear();
  if (request.bStats || request.bJson) {
    if (request.bJson) {
      fprintf(stderr, "{\"command\":\"dump\",\"bytes\":%llu}\n", ullWritten);
    } else {
      fprintf(stderr, "kmem dump -r: %llu bytes\n", ullWritten);
    }
  }
  return kExitSuccess;
}

}  // namespace kmem
