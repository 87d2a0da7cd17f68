// kmem: reading the input (a file or standard input) and storing the result (standard output,
// -o FILE, or the input file itself with -i). A file is stored through a temporary file in the
// same folder, flushed to disk and renamed over the target, so that a failed or interrupted run
// leaves the target byte for byte as it was and no temporary file behind.

#ifndef KMEM_FILE_IO_H_
#define KMEM_FILE_IO_H_

#include <stddef.h>

#include <string>

#include "k_memory.h"
#include "options.h"
#include "progress.h"

namespace kmem {

// A source read front to back. "-" is standard input.
class Input {
 public:
  explicit Input(const std::string& sPath);  // an I/O failure when it cannot be opened
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // A regular file's size is known before reading; a pipe's is not.
  bool SizeKnown() const { return m_bSizeKnown; }
  unsigned long long SizeGet() const { return m_ullSize; }
  const std::string& PathGet() const { return m_sPath; }

  // Reads up to uSize bytes into pBuffer, fewer only at the end; returns how many (0 at the
  // end). An I/O failure naming the file on a read error. For tests, KMEM_READ_FAIL_AT=N in
  // the environment makes the read that would pass the input's N-th byte fail (EIO).
  size_t Read(void* pBuffer, size_t uSize);
  // Passes over ullCount bytes (a seek where possible); returns how many there were.
  unsigned long long Skip(unsigned long long ullCount);
  // Reads up to uSize bytes from ullPosition of a regular file (SizeKnown) into pBuffer, fewer
  // only at the end, without using or moving Read's position: several threads may read at
  // once. Failures and KMEM_READ_FAIL_AT as for Read.
  size_t ReadAt(void* pBuffer, size_t uSize, unsigned long long ullPosition) const;

 private:
  std::string m_sPath;
  int m_lFd = -1;
  bool m_bOwned = false;
  bool m_bSizeKnown = false;
  unsigned long long m_ullSize = 0;
  unsigned long long m_ullPosition = 0;                 // bytes that Read and Skip passed
  unsigned long long m_ullFailAt = KMemory::SizeToEnd;  // KMEM_READ_FAIL_AT
};

// The bytes of one read chunk for streaming and loading: KMEM_CHUNK_SIZE from the environment
// (bytes, for tests), else 1 MiB: a chunk that the scan finds still in the processor's cache
// after the read has written it.
size_t ChunkSizeGet();

// Loads the whole input into *pkMem. An I/O failure when it cannot be read or held.
void InputLoad(const std::string& sPath, KMemory* pkMem, Progress* pProgress);

// Stores the workspace of kMem where the options say: in place over options.sFile (-i), to
// options.sOutput (-o), or to standard output.
void OutputStore(const KMemory& kMem, const Options& options, Progress* pProgress);

// Writes uSize bytes to standard output; an I/O failure when it refuses them.
void StandardOutputWrite(const void* pBytes, size_t uSize);

// Makes standard input and output binary (Windows), makes an exceeded file-size limit a write
// error instead of a killed process, and removes the temporary file of an interrupted store on
// SIGINT, SIGTERM and SIGHUP before the signal ends the process.
void ProcessPrepare();

}  // namespace kmem

#endif  // KMEM_FILE_IO_H_
