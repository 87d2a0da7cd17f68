// kmem: reading the input (a file or standard input) and writing a result as it is made
// (standard output, -o FILE, or the input file itself with -i). A regular file is written
// through a temporary file in the same folder, renamed over the target once the whole result
// is there (and flushed to disk before, when it replaces a file), so that a failed or
// interrupted run leaves the target byte for byte as it was and no temporary file behind.

#ifndef KMEM_FILE_IO_H_
#define KMEM_FILE_IO_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "k_memory.h"
#include "progress.h"

namespace kmem {

// A source read front to back. "-" is standard input.
class Input {
 public:
  // An I/O failure when it cannot be opened. bRegularRequired (-i): anything but a regular
  // file is refused, from its status alone, before it is opened (a FIFO would wait for a
  // writer).
  explicit Input(const std::string& sPath, bool bRegularRequired = false);
  ~Input();
  Input(const Input&) = delete;
  // Closes the file once everything is read: Windows renames nothing over a file still open.
  void Close();
  Input& operator=(const Input&) = delete;

  // A regular file's size is known before reading; a pipe's is not.
  bool SizeKnown() const { return m_bSizeKnown; }
  unsigned long long SizeGet() const { return m_ullSize; }
  const std::string& PathGet() const { return m_sPath; }
  // A character device (/dev/zero, a terminal): a source without an end, read no further
  // than a command's range.
  bool IsDevice() const { return m_bDevice; }

  // Reads up to uSize bytes into pBuffer, fewer only at the end; returns how many (0 at the
  // end). An I/O failure naming the file on a read error. For tests, KMEM_READ_FAIL_AT=N in
  // the environment makes the read that would pass the input's N-th byte fail (EIO).
  size_t Read(void* pBuffer, size_t uSize);
  // The offset of the next byte Read returns.
  unsigned long long PositionGet() const { return m_ullPosition; }
  // Passes over ullCount bytes (a seek where possible); returns how many there were.
  unsigned long long Skip(unsigned long long ullCount);
  // Reads up to uSize bytes from ullPosition of a regular file (SizeKnown) into pBuffer, fewer
  // only at the end, without using or moving Read's position: several threads may read at
  // once. Failures and KMEM_READ_FAIL_AT as for Read.
  size_t ReadAt(void* pBuffer, size_t uSize, unsigned long long ullPosition) const;

 private:
  friend class Output;

  std::string m_sPath;
  int m_lFd = -1;
  bool m_bDevice = false;
  bool m_bOwned = false;
  bool m_bSizeKnown = false;
  unsigned long long m_ullSize = 0;
  unsigned long long m_ullPosition = 0;                 // bytes that Read and Skip passed
  unsigned long long m_ullFailAt = KMemory::SizeToEnd;  // KMEM_READ_FAIL_AT
};

// Where a read buffer should start. Copying a file's cached bytes into memory runs several
// times slower on some processors (measured: AMD EPYC, 0.62 s instead of 0.10 s for 1 GiB in
// 1 MiB reads) when the destination's address lies just above the source's modulo the page
// size, as it does for a heap block's 16-byte header against a page-aligned file offset. A
// read whose destination agrees with the file offset modulo 64 runs at full speed: this is
// how many of the kReadPadMax bytes at pBuffer to leave before reading the input's byte at
// ullPosition there.
constexpr size_t kReadPadMax = 64;
inline size_t ReadPadGet(const void* pBuffer, unsigned long long ullPosition) {
  return static_cast<size_t>((ullPosition - reinterpret_cast<uintptr_t>(pBuffer)) &
                             (kReadPadMax - 1));
}

// The bytes of one read chunk for streaming and loading: KMEM_CHUNK_SIZE from the environment
// (bytes, for tests), else 1 MiB: a chunk that the scan finds still in the processor's cache
// after the read has written it.
size_t ChunkSizeGet();

// Where a result goes: standard output, the file named with -o, or the input file itself (-i).
struct Destination {
  enum class Kind { kStandardOutput, kFile, kInPlace };
  Kind kind = Kind::kStandardOutput;
  std::string sPath;  // kFile: the name given; kInPlace: the input file's
};

// A result written as it is made. A regular file (an existing one, a new one, the file a
// symbolic link names, dangling or not) gets a temporary file beside it that Commit flushes and
// renames over it; a FIFO or a device is opened for writing only and written as it is. Refused
// at once, before anything is read: a folder, and an existing file the user may not write.
// Destroyed without Commit, the temporary file goes and the target stays as it was.
class Output {
 public:
  explicit Output(const Destination& destination);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // True for -o FILE and -i (where a summary may go to standard output).
  bool ToFile() const { return m_destination.kind != Destination::Kind::kStandardOutput; }
  // Appends bytes to the result; an I/O failure naming the target when they are refused.
  void Write(const void* pBytes, size_t uSize);
  // Appends the next ullCount bytes of *pInput (SizeToEnd: up to its end) as they are, in the
  // kernel where both are regular files; returns how many there were.
  unsigned long long CopyFrom(Input* pInput, unsigned long long ullCount);
  // Appends [ullPosition, ullPosition + ullCount) of a regular file, which must hold them.
  void CopyAt(const Input& input, unsigned long long ullPosition, unsigned long long ullCount);
  // Bytes of the result so far.
  unsigned long long SizeGet() const { return m_ullWritten + m_uPending; }
  // Writes what is pending and, for a temporary file, renames it over the target, flushed to
  // disk first when it replaces a file (and the folder after).
  void Commit();

 private:
  void Flush();
  void RawWrite(const unsigned char* pucBytes, size_t uSize);
  [[noreturn]] void WriteFail(const std::string& sWhat);

  Destination m_destination;
  std::string m_sLabel;   // the target as the messages name it
  std::string m_sTarget;  // the file the rename replaces (links followed)
  std::string m_sFolder;
  int m_lFd = -1;
  bool m_bOwned = false;      // a file this object opened
  bool m_bTemporary = false;  // written through a temporary file
  bool m_bRegular = false;    // the descriptor is a regular file (kernel copies)
  bool m_bReplaces = false;   // the temporary file replaces an existing file
  unsigned long long m_ullWritten = 0;
  std::unique_ptr<unsigned char[]> m_pBuffer;  // small writes gather here
  size_t m_uPending = 0;
  // The bytes of a copy that the kernel cannot do (and the pad that places them, ReadPadGet).
  std::unique_ptr<unsigned char[]> m_pCopy;
};

// Writes uSize bytes to standard output; an I/O failure when it refuses them.
void StandardOutputWrite(const void* pBytes, size_t uSize);

// Makes standard input and output binary (Windows), makes an exceeded file-size limit a write
// error instead of a killed process, and removes the temporary file of an interrupted store on
// SIGINT, SIGTERM and SIGHUP before the signal ends the process.
void ProcessPrepare();

}  // namespace kmem

#endif  // KMEM_FILE_IO_H_
