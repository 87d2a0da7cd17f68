// kmem dump -r: xxd's text (kmem dump's or xxd's own) back into bytes, as xxd -r does. Lines
// are read a chunk at a time; each line's bytes go where its offset says: a gap after the
// bytes written so far is filled with zero bytes (xxd -r seeks there, which reads back the
// same), an offset before them is refused (standard output cannot go back). The bytes go to
// standard output, streamed, or with -o to a file through the safe store.

#include <stdio.h>
#include <string.h>

#include <string>

#include "commands.h"
#include "dump_text.h"
#include "failure.h"
#include "file_io.h"

namespace kmem {

namespace {

// Collects the bytes: on standard output in blocks, or into one object for -o.
class ByteSink {
 public:
  explicit ByteSink(bool bToMemory) : m_bToMemory(bToMemory) {}
  void Append(const unsigned char* pucBytes, size_t uSize) {
    while (uSize != 0) {
      const size_t uPiece = std::min(uSize, sizeof(m_aucBlock) - m_uUsed);
      memcpy(m_aucBlock + m_uUsed, pucBytes, uPiece);
      m_uUsed += uPiece;
      pucBytes += uPiece;
      uSize -= uPiece;
      if (m_uUsed == sizeof(m_aucBlock)) Flush();
    }
  }
  void Zeros(unsigned long long ullCount) {
    static const unsigned char kZeros[4096] = {};
    while (ullCount != 0) {
      const size_t uPiece = static_cast<size_t>(std::min<unsigned long long>(ullCount, sizeof(kZeros)));
      Append(kZeros, uPiece);
      ullCount -= uPiece;
    }
  }
  void Flush() {
    if (m_uUsed == 0) return;
    if (m_bToMemory) {
      if (m_kMem.BlockCat(m_aucBlock, m_uUsed) != KMemory::ErrorCode_None) {
        IoFail("dump -r: the result cannot be held in memory");
      }
    } else {
      StandardOutputWrite(m_aucBlock, m_uUsed);
    }
    m_uUsed = 0;
  }
  const KMemory& MemoryGet() const { return m_kMem; }

 private:
  bool m_bToMemory;
  KMemory m_kMem;
  unsigned char m_aucBlock[1 << 16];
  size_t m_uUsed = 0;
};

}  // namespace

int DumpReverse(const Request& request) {
  const std::string& sInput = request.asInputs[0];
  const bool bToFile = !request.destination.sPath.empty() && request.destination.sPath != "-";
  Progress progress(request.bQuiet);
  Input input(sInput);
  std::unique_ptr<ByteSink> pSink(new ByteSink(bToFile));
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
    pSink->Zeros(ullOffset - ullWritten);
    pSink->Append(aucBytes, uCount);
    ullWritten = ullOffset + uCount;
  };
  for (;;) {
    const size_t uGot = input.Read(pcChunk.get(), 1 << 16);
    if (uGot == 0) break;
    size_t uFrom = 0;
    for (;;) {
      const char* pcEnd = static_cast<const char*>(memchr(pcChunk.get() + uFrom, '\n', uGot - uFrom));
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
  pSink->Flush();
  if (bToFile) OutputStore(pSink->MemoryGet(), request.options, &progress);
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
