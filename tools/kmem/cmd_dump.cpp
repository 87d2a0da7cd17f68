// kmem dump: the library's dump text of the range, streamed a chunk at a time. Each chunk is
// loaded into one object and dumped through TraceExToA; the data lines and the range line are
// given the offsets of the file, the title and object lines come from the first chunk and the
// end lines from the last one.

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "commands.h"
#include "failure.h"
#include "file_io.h"
#include "output.h"

namespace kmem {

namespace {

constexpr const char kDataLine[] = "# Offset start 0x";

void TextCollect(const char* pszMessage, void* pContext) {
  static_cast<std::string*>(pContext)->append(pszMessage);
}

// The library's dump text of [0, ullSize) of kMem.
std::string DumpText(const KMemory& kMem, const std::string& sName, unsigned long long ullSize) {
  std::string sText;
  kMem.TraceExToA(TextCollect, &sText, sName.c_str(), 0, ullSize);
  return sText;
}

std::string HexOffset(unsigned long long ullValue) {
  char szValue[32];
  snprintf(szValue, sizeof(szValue), "0x%08llX", ullValue);
  return szValue;
}

// The range line of the whole range, in the library's format, with the file's offsets; a
// length not yet known (standard input longer than one chunk) reads "to the end".
std::string RangeLine(unsigned long long ullOffset, unsigned long long ullLength) {
  if (ullLength == KMemory::SizeToEnd) {
    return "# Array data from offset '" + HexOffset(ullOffset) + "' to the end.\n";
  }
  return std::string(ullLength != 0 ? "# Array data from offset '"
                                    : "# No data to show from offset '") +
         HexOffset(ullOffset) + "' to offset '" +
         HexOffset(ullLength != 0 ? ullOffset + ullLength - 1 : ullOffset) +
         "', length=" + std::to_string(ullLength) + " byte(s).\n";
}

}  // namespace

int CommandDump(const Options& options) {
  const StreamRange range = RangeFromOptions(options);
  Progress progress(options.bQuiet);
  Input input(options.sFile);
  bool bEmpty = false;
  unsigned long long ullLeft = StreamRangeOpen(&input, range, &bEmpty);
  if (bEmpty) ullLeft = 0;
  // The length the range line shows: unknown only for standard input read to its end.
  const unsigned long long ullRangeLength = ullLeft;
  const std::string sName = FileLabel(options.sFile);
  // Whole lines of 16 bytes per chunk, so the data lines fall as on the whole range.
  const size_t uChunk = static_cast<size_t>(std::min<unsigned long long>(
      std::max<size_t>(16, ChunkSizeGet() / 16 * 16), std::max<unsigned long long>(ullLeft, 16)));
  KMemory kBuffer;
  if (kBuffer.SizeSet(uChunk) != KMemory::ErrorCode_None) {
    IoFail(sName + ": no memory for a read buffer of " + std::to_string(uChunk) + " bytes");
  }
  ResultWriter writer(false);
  progress.Stage("dumping", input.SizeKnown() ? ullLeft : 0);
  unsigned long long ullBase = range.ullOffset;
  bool bFirst = true;
  for (;;) {
    const size_t uWanted = static_cast<size_t>(std::min<unsigned long long>(uChunk, ullLeft));
    const size_t uGot = uWanted == 0 ? 0 : input.Read(kBuffer.PointerUCharGet(0), uWanted);
    if (ullLeft != KMemory::SizeToEnd) ullLeft -= uGot;
    const bool bFinal = uGot < uWanted || ullLeft == 0;
    if (bFinal && ullLeft != 0 && ullLeft != KMemory::SizeToEnd)
      StreamRangeShortFail(input, range);
    progress.Update(ullBase + uGot - range.ullOffset);
    if (uGot == 0 && !bFirst) {
      writer.Text("### End #\n\n");
      break;
    }
    // The object holds exactly the bytes read, so the dump's size line tells the chunk's size.
    if (uGot < kBuffer.SizeGet() && kBuffer.SizeSet(uGot) != KMemory::ErrorCode_None) {
      IoFail(sName + ": no memory to dump the last chunk");
    }
    const std::string sText = DumpText(kBuffer, sName, uGot);
    // Header lines (before the data), data lines, end lines (after them).
    size_t uAt = 0;
    bool bSeenData = false;
    while (uAt < sText.size()) {
      size_t uEnd = sText.find('\n', uAt);
      uEnd = uEnd == std::string::npos ? sText.size() : uEnd + 1;
      const std::string sLine = sText.substr(uAt, uEnd - uAt);
      uAt = uEnd;
      if (sLine.compare(0, sizeof(kDataLine) - 1, kDataLine) == 0) {
        bSeenData = true;
        const size_t uDigits = sizeof(kDataLine) - 1;
        const size_t uSpace = sLine.find(' ', uDigits);
        const unsigned long long ullLineOffset =
            strtoull(sLine.substr(uDigits, uSpace - uDigits).c_str(), nullptr, 16);
        writer.Text("# Offset start " + HexOffset(ullBase + ullLineOffset) + sLine.substr(uSpace));
      } else if (!bSeenData) {
        if (!bFirst) continue;
        if (sLine.compare(0, 26, "# Array data from offset '") == 0 ||
            sLine.compare(0, 30, "# No data to show from offset ") == 0) {
          writer.Text(RangeLine(range.ullOffset, ullRangeLength != KMemory::SizeToEnd
                                                     ? ullRangeLength
                                                     : (bFinal ? uGot : KMemory::SizeToEnd)));
        } else {
          writer.Text(sLine);
        }
      } else if (bFinal) {
        writer.Text(sLine);
      }
    }
    bFirst = false;
    ullBase += uGot;
    if (bFinal) break;
  }
  progress.Clear();
  writer.Flush();
  return kExitSuccess;
}

int CommandInfo(const Options& options) {
  KMemory kMem;
  ResultWriter writer(options.bJson);
  if (!options.sFile.empty()) {
    Input input(options.sFile);
    unsigned long long ullSize = input.SizeGet();
    if (!input.SizeKnown()) {
      // A pipe: its size is what can be read from it.
      unsigned char aucBuffer[65536];
      size_t uRead;
      ullSize = 0;
      while ((uRead = input.Read(aucBuffer, sizeof(aucBuffer))) != 0) ullSize += uRead;
    }
    writer.Field("file", FileLabel(options.sFile));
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
