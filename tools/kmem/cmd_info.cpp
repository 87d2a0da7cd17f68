// kmem info: the size of a file or of standard input, the library's version and build, and
// the CPU level of its scans.

#include "commands.h"
#include "failure.h"
#include "file_io.h"
#include "output.h"

namespace kmem {

int CommandInfo(const Request& request) {
  KMemory kMem;
  ResultWriter writer(request.bJson);
  if (!request.asInputs.empty()) {
    const std::string& sInput = request.asInputs[0];
    Input input(sInput);
    unsigned long long ullSize = input.SizeGet();
    if (!input.SizeKnown()) {
      // A pipe: its size is what can be read from it.
      unsigned char aucBuffer[65536];
      size_t uRead;
      ullSize = 0;
      while ((uRead = input.Read(aucBuffer, sizeof(aucBuffer))) != 0) ullSize += uRead;
    }
    writer.Field("file", FileLabel(sInput));
    writer.Field("size", ullSize);
  }
  writer.Field("library", std::to_string(kMem.VersionMajorGet()) + "." +
                              std::to_string(kMem.VersionMinorGet()) + "." +
                              std::to_string(kMem.VersionRevisionGet()));
  writer.Field("build", std::string(kMem.VersionDebugGet() ? "debug" : "release") + ", " +
                            (kMem.VersionDynamicGet() ? "shared" : "static") + ", " +
                            (kMem.VersionUnicodeGet() ? "unicode" : "ascii") + ", " +
                            (kMem.Version64Get() ? "64-bit" : "32-bit"));
  writer.Field("cpu", kMem.CpuLevelNameGet());
  writer.LineEnd();
  writer.Flush();
  return kExitSuccess;
}

}  // namespace kmem
