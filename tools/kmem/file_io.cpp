// kmem: input and output files, and the safe store.

#include "file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <limits.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>

#include "failure.h"

namespace kmem {

namespace {

#if defined(_WIN32)
typedef struct _stat64 StatRecord;
int FileStat(int lFd, StatRecord* pStat) { return _fstat64(lFd, pStat); }
int FileOpenRead(const char* pszPath) { return _open(pszPath, _O_RDONLY | _O_BINARY); }
long long FileRead(int lFd, void* p, size_t u) {
  return _read(lFd, p, static_cast<unsigned>(std::min<size_t>(u, 1u << 30)));
}
long long FileWrite(int lFd, const void* p, size_t u) {
  return _write(lFd, p, static_cast<unsigned>(std::min<size_t>(u, 1u << 30)));
}
long long FileSeek(int lFd, long long llOffset) { return _lseeki64(lFd, llOffset, SEEK_CUR); }
// A positioned read through the file's handle: with an offset given, ReadFile reads there
// whatever the handle's own position (which it moves; only these reads use it meanwhile).
long long FileReadAt(int lFd, void* p, size_t u, unsigned long long ullPosition) {
  OVERLAPPED at;
  memset(&at, 0, sizeof(at));
  at.Offset = static_cast<DWORD>(ullPosition);
  at.OffsetHigh = static_cast<DWORD>(ullPosition >> 32);
  DWORD ulRead = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(lFd)), p,
                static_cast<DWORD>(std::min<size_t>(u, 1u << 30)), &ulRead, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    errno = EIO;
    return -1;
  }
  return static_cast<long long>(ulRead);
}
int FileClose(int lFd) { return _close(lFd); }
int FileSync(int lFd) { return _commit(lFd); }
bool IsRegular(const StatRecord& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
bool IsDirectory(const StatRecord& st) { return (st.st_mode & _S_IFMT) == _S_IFDIR; }
#else
typedef struct stat StatRecord;
int FileStat(int lFd, StatRecord* pStat) { return fstat(lFd, pStat); }
int FileOpenRead(const char* pszPath) { return open(pszPath, O_RDONLY | O_CLOEXEC); }
long long FileRead(int lFd, void* p, size_t u) {
  return read(lFd, p, std::min<size_t>(u, 1u << 30));
}
long long FileWrite(int lFd, const void* p, size_t u) {
  return write(lFd, p, std::min<size_t>(u, 1u << 30));
}
long long FileSeek(int lFd, long long llOffset) { return lseek(lFd, llOffset, SEEK_CUR); }
long long FileReadAt(int lFd, void* p, size_t u, unsigned long long ullPosition) {
  return pread(lFd, p, std::min<size_t>(u, 1u << 30), static_cast<off_t>(ullPosition));
}
int FileClose(int lFd) { return close(lFd); }
int FileSync(int lFd) { return fsync(lFd); }
bool IsRegular(const StatRecord& st) { return S_ISREG(st.st_mode); }
bool IsDirectory(const StatRecord& st) { return S_ISDIR(st.st_mode); }
#endif

// The temporary file of the store in progress, for the signal handler: a fixed buffer and a
// flag, which is all a handler may touch.
char g_szTemporaryPath[4096];
volatile sig_atomic_t g_bTemporaryLive = 0;

void TemporaryRemove() {
  if (g_bTemporaryLive) {
#if defined(_WIN32)
    _unlink(g_szTemporaryPath);
#else
    unlink(g_szTemporaryPath);
#endif
    g_bTemporaryLive = 0;
  }
}

#if !defined(_WIN32)
// The library's diagnostic lines (a few edits report their arithmetic on the debug channel)
// are not the tool's output. (On Windows they go to the debugger.)
void DiagnosticDiscard(const char*, void*) {}
#endif

extern "C" void SignalCleanUp(int lSignal) {
  TemporaryRemove();
  signal(lSignal, SIG_DFL);
  raise(lSignal);
}

std::string ErrnoText() { return strerror(errno); }

// Writes every byte or reports errno's cause.
bool WriteAll(int lFd, const unsigned char* pucBytes, unsigned long long ullSize,
              Progress* pProgress) {
  unsigned long long ullDone = 0;
  while (ullDone < ullSize) {
    const size_t uPiece =
        static_cast<size_t>(std::min<unsigned long long>(ullSize - ullDone, 8u << 20));
    const long long llWritten = FileWrite(lFd, pucBytes + ullDone, uPiece);
    if (llWritten < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (llWritten == 0) {
      errno = ENOSPC;
      return false;
    }
    ullDone += static_cast<unsigned long long>(llWritten);
    if (pProgress != nullptr) pProgress->Update(ullDone);
  }
  return true;
}

std::string FolderOf(const std::string& sPath) {
  const size_t uSlash = sPath.find_last_of("/\\");
  if (uSlash == std::string::npos) return ".";
  if (uSlash == 0) return "/";
  return sPath.substr(0, uSlash);
}

std::string BaseNameOf(const std::string& sPath) {
  const size_t uSlash = sPath.find_last_of("/\\");
  return uSlash == std::string::npos ? sPath : sPath.substr(uSlash + 1);
}

// Creates a new temporary file in sFolder with a name no other process can predict, opened for
// writing; stores its name in g_szTemporaryPath and marks it live.
int TemporaryCreate(const std::string& sFolder, const std::string& sBase) {
  std::string sTemplate = sFolder + "/." + sBase + ".kmem-XXXXXX";
  if (sTemplate.size() >= sizeof(g_szTemporaryPath)) {
    errno = ENAMETOOLONG;
    return -1;
  }
#if defined(_WIN32)
  int lFd = -1;
  for (int lTry = 0; lTry < 100 && lFd < 0; ++lTry) {
    std::string sName = sTemplate;
    if (_mktemp_s(&sName[0], sName.size() + 1) != 0) return -1;
    lFd = _open(sName.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (lFd >= 0)
      sTemplate = sName;
    else if (errno != EEXIST)
      return -1;
  }
  if (lFd < 0) return -1;
  memcpy(g_szTemporaryPath, sTemplate.c_str(), sTemplate.size() + 1);
  g_bTemporaryLive = 1;
#else
  // The signals that clean up wait until the new file's name is recorded for the handler.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGHUP);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  memcpy(g_szTemporaryPath, sTemplate.c_str(), sTemplate.size() + 1);
  const int lFd = mkstemp(g_szTemporaryPath);
  const int lErrno = errno;
  if (lFd >= 0) g_bTemporaryLive = 1;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = lErrno;
#endif
  return lFd;
}

// Stores the bytes into sTarget through a temporary file renamed over it. On any failure the
// temporary file is removed and sTarget is untouched.
void SafeStore(const unsigned char* pucBytes, unsigned long long ullSize,
               const std::string& sTarget, const std::string& sLabel, Progress* pProgress) {
  std::string sReal = sTarget;
#if !defined(_WIN32)
  // A symbolic link stays a link: the file it names is replaced.
  char szResolved[PATH_MAX];
  if (realpath(sTarget.c_str(), szResolved) != nullptr) sReal = szResolved;
#endif
  StatRecord stOld;
  bool bExists = false;
  {
    const int lFd = FileOpenRead(sReal.c_str());
    if (lFd >= 0) {
      bExists = FileStat(lFd, &stOld) == 0;
      FileClose(lFd);
    }
  }
  const std::string sFolder = FolderOf(sReal);
  const int lFd = TemporaryCreate(sFolder, BaseNameOf(sReal));
  if (lFd < 0) {
    IoFail(sLabel + ": cannot create a temporary file in " + sFolder + ": " + ErrnoText());
  }
  auto fail = [&](const std::string& sWhat) {
    const std::string sCause = ErrnoText();
    FileClose(lFd);
    TemporaryRemove();
    IoFail(sLabel + ": " + sWhat + ": " + sCause);
  };
#if !defined(_WIN32)
  // The new file gets the old one's permissions (and owner, where allowed), or for a new file
  // what the umask leaves of 0666.
  mode_t mode;
  if (bExists) {
    mode = stOld.st_mode & 07777;
    if (fchown(lFd, stOld.st_uid, stOld.st_gid) != 0) {
      // Only the owner's group may fail to carry over for an ordinary user; the bits still do.
    }
  } else {
    const mode_t umaskOld = umask(0);
    umask(umaskOld);
    mode = 0666 & ~umaskOld;
  }
  if (fchmod(lFd, mode) != 0) fail("cannot set the permissions of the temporary file");
#else
  (void)bExists;
#endif
  if (pProgress != nullptr) pProgress->Stage("writing", ullSize);
  if (!WriteAll(lFd, pucBytes, ullSize, pProgress)) fail("cannot write");
  if (FileSync(lFd) != 0) fail("cannot flush to disk");
  if (FileClose(lFd) != 0) {
    const std::string sCause = ErrnoText();
    TemporaryRemove();
    IoFail(sLabel + ": cannot write: " + sCause);
  }
#if defined(_WIN32)
  if (!MoveFileExA(g_szTemporaryPath, sReal.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    TemporaryRemove();
    IoFail(sLabel + ": cannot replace the file (Windows error " + std::to_string(GetLastError()) +
           ")");
  }
  g_bTemporaryLive = 0;
#else
  if (rename(g_szTemporaryPath, sReal.c_str()) != 0) {
    const std::string sCause = ErrnoText();
    TemporaryRemove();
    IoFail(sLabel + ": cannot replace the file: " + sCause);
  }
  g_bTemporaryLive = 0;
  // The rename itself reaches the disk with the folder.
  const int lFolder = open(sFolder.c_str(), O_RDONLY | O_CLOEXEC);
  if (lFolder >= 0) {
    fsync(lFolder);
    close(lFolder);
  }
#endif
}

// Reads up to uSize bytes of the input at sPath from ullPosition on into pBuffer, fewer only at
// the end, with fRead(p, u, ullAt), which reads up to u bytes at input position ullAt like
// read(2); returns how many. Interrupted reads are resumed; a read error, or reaching byte
// ullFailAt (the KMEM_READ_FAIL_AT test hook), is an I/O failure naming the file.
template <typename RawRead>
size_t ReadLoop(void* pBuffer, size_t uSize, unsigned long long ullPosition,
                unsigned long long ullFailAt, const std::string& sPath, RawRead fRead) {
  size_t uDone = 0;
  while (uDone < uSize) {
    const unsigned long long ullAt = ullPosition + uDone;
    const size_t uAllowed = static_cast<size_t>(
        std::min<unsigned long long>(uSize - uDone, ullFailAt > ullAt ? ullFailAt - ullAt : 0));
    long long llRead = -1;
    if (uAllowed != 0) {
      llRead = fRead(static_cast<unsigned char*>(pBuffer) + uDone, uAllowed, ullAt);
    } else {
      errno = EIO;
    }
    if (llRead < 0) {
      if (errno == EINTR) continue;
      IoFail(FileLabel(sPath) + ": cannot read: " + ErrnoText());
    }
    if (llRead == 0) break;
    uDone += static_cast<size_t>(llRead);
  }
  return uDone;
}

}  // namespace

Input::Input(const std::string& sPath) : m_sPath(sPath) {
  if (sPath == "-") {
    m_lFd = 0;
  } else {
    m_lFd = FileOpenRead(sPath.c_str());
    if (m_lFd < 0) IoFail(FileLabel(sPath) + ": " + ErrnoText());
    m_bOwned = true;
  }
  const char* pszFailAt = getenv("KMEM_READ_FAIL_AT");
  if (pszFailAt != nullptr && *pszFailAt != '\0') m_ullFailAt = strtoull(pszFailAt, nullptr, 0);
  StatRecord st;
  if (FileStat(m_lFd, &st) == 0) {
    if (IsDirectory(st)) IoFail(FileLabel(sPath) + ": is a folder");
    if (IsRegular(st)) {
      m_bSizeKnown = true;
      m_ullSize = static_cast<unsigned long long>(st.st_size);
    }
  }
}

Input::~Input() {
  if (m_bOwned) FileClose(m_lFd);
}

size_t Input::Read(void* pBuffer, size_t uSize) {
  const size_t uDone =
      ReadLoop(pBuffer, uSize, m_ullPosition, m_ullFailAt, m_sPath,
               [this](void* p, size_t u, unsigned long long) { return FileRead(m_lFd, p, u); });
  m_ullPosition += uDone;
  return uDone;
}

size_t Input::ReadAt(void* pBuffer, size_t uSize, unsigned long long ullPosition) const {
  return ReadLoop(pBuffer, uSize, ullPosition, m_ullFailAt, m_sPath,
                  [this](void* p, size_t u, unsigned long long ullAt) {
                    return FileReadAt(m_lFd, p, u, ullAt);
                  });
}

unsigned long long Input::Skip(unsigned long long ullCount) {
  if (ullCount == 0) return 0;
  if (m_bSizeKnown && ullCount <= m_ullSize &&
      FileSeek(m_lFd, static_cast<long long>(ullCount)) >= 0) {
    m_ullPosition += ullCount;
    return ullCount;
  }
  unsigned char aucBuffer[65536];
  unsigned long long ullDone = 0;
  while (ullDone < ullCount) {
    const size_t uRead = Read(aucBuffer, static_cast<size_t>(std::min<unsigned long long>(
                                             sizeof(aucBuffer), ullCount - ullDone)));
    if (uRead == 0) break;
    ullDone += uRead;
  }
  return ullDone;
}

size_t ChunkSizeGet() {
  // Measured on a 1 GiB file in the page cache, kmem count: 1 to 2 MiB chunks take about two
  // thirds of the time of 16 MiB ones, whose bytes the scan has to fetch from memory again.
  constexpr size_t kChunkDefault = size_t{1} << 20;
  const char* pszValue = getenv("KMEM_CHUNK_SIZE");
  if (pszValue != nullptr && *pszValue != '\0') {
    char* pszEnd = nullptr;
    const unsigned long long ullValue = strtoull(pszValue, &pszEnd, 0);
    if (*pszEnd != '\0') return kChunkDefault;
    if (ullValue != 0 && ullValue <= (1ull << 30)) return static_cast<size_t>(ullValue);
  }
  return kChunkDefault;
}

void InputLoad(const std::string& sPath, KMemory* pkMem, Progress* pProgress) {
  Input input(sPath);
  const std::string sLabel = FileLabel(sPath);
  if (input.SizeKnown()) {
    // One block of the file's size, read straight into the workspace.
    if (pkMem->SizeSet(input.SizeGet()) != KMemory::ErrorCode_None) {
      IoFail(sLabel + ": " + std::to_string(input.SizeGet()) +
             " bytes cannot be held in memory (edits load the whole file)");
    }
    pProgress->Stage("reading", input.SizeGet());
    unsigned long long ullDone = 0;
    const size_t uChunk = ChunkSizeGet();
    while (ullDone < input.SizeGet()) {
      const size_t uWant =
          static_cast<size_t>(std::min<unsigned long long>(uChunk, input.SizeGet() - ullDone));
      const size_t uRead = input.Read(pkMem->PointerUCharGet(ullDone), uWant);
      ullDone += uRead;
      pProgress->Update(ullDone);
      if (uRead < uWant) break;  // the file shrank while being read
    }
    if (ullDone != input.SizeGet()) {
      IoFail(sLabel + ": the file changed size while it was read");
    }
    if (pkMem->SizeGet() == 0) pkMem->Empty();
    return;
  }
  // A pipe: grow the block as the bytes come, then cut it to what came.
  pProgress->Stage("reading", 0);
  unsigned long long ullUsed = 0;
  unsigned long long ullHeld = 0;
  const size_t uChunk = ChunkSizeGet();
  for (;;) {
    if (ullHeld - ullUsed < uChunk) {
      const unsigned long long ullWanted =
          std::max<unsigned long long>(ullHeld * 2, ullUsed + uChunk);
      if (pkMem->SizeSet(ullWanted) != KMemory::ErrorCode_None) {
        IoFail(sLabel + ": the input cannot be held in memory (edits load it whole)");
      }
      ullHeld = ullWanted;
    }
    const size_t uRead = input.Read(pkMem->PointerUCharGet(ullUsed), uChunk);
    ullUsed += uRead;
    pProgress->Update(ullUsed);
    if (uRead < uChunk) break;
  }
  if (pkMem->SizeSet(ullUsed) != KMemory::ErrorCode_None) {
    IoFail(sLabel + ": the input cannot be held in memory");
  }
}

void StandardOutputWrite(const void* pBytes, size_t uSize) {
  if (!WriteAll(1, static_cast<const unsigned char*>(pBytes), uSize, nullptr)) {
    IoFail("standard output: cannot write: " + ErrnoText());
  }
}

void OutputStore(const KMemory& kMem, const Options& options, Progress* pProgress) {
  const unsigned char* pucBytes = kMem.PointerUCharGet(0);
  const unsigned long long ullSize = kMem.SizeGet();
  if (options.bInPlace) {
    SafeStore(pucBytes, ullSize, options.sFile, options.sFile, pProgress);
    return;
  }
  if (!options.sOutput.empty() && options.sOutput != "-") {
    // A device or a pipe named with -o is written to as it is; a file goes through the safe store.
    const int lFd = FileOpenRead(options.sOutput.c_str());
    StatRecord st;
    const bool bSpecial = lFd >= 0 && FileStat(lFd, &st) == 0 && !IsRegular(st);
    if (lFd >= 0) FileClose(lFd);
    if (!bSpecial) {
      SafeStore(pucBytes, ullSize, options.sOutput, options.sOutput, pProgress);
      return;
    }
#if defined(_WIN32)
    const int lOut = _open(options.sOutput.c_str(), _O_WRONLY | _O_BINARY);
#else
    const int lOut = open(options.sOutput.c_str(), O_WRONLY | O_CLOEXEC);
#endif
    if (lOut < 0) IoFail(options.sOutput + ": " + ErrnoText());
    pProgress->Stage("writing", ullSize);
    const bool bWritten = WriteAll(lOut, pucBytes, ullSize, pProgress);
    const std::string sCause = ErrnoText();
    FileClose(lOut);
    if (!bWritten) IoFail(options.sOutput + ": cannot write: " + sCause);
    return;
  }
  pProgress->Stage("writing", ullSize);
  if (!WriteAll(1, pucBytes, ullSize, pProgress)) {
    IoFail("standard output: cannot write: " + ErrnoText());
  }
}

void ProcessPrepare() {
#if defined(_WIN32)
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  signal(SIGINT, SignalCleanUp);
  signal(SIGTERM, SignalCleanUp);
#else
  // Past a file-size limit the write fails with EFBIG and the store cleans up, instead of
  // SIGXFSZ ending the process with its temporary file still there.
  signal(SIGXFSZ, SIG_IGN);
#if defined(__linux__) && defined(PR_SET_THP_DISABLE)
  // No transparent huge pages for this process. The library advises them for large blocks,
  // which pays off when a program reuses its memory; kmem writes each page of its blocks about
  // once (a load, an edit, a store) and exits, and on a virtual machine the first touch of a
  // fresh huge page can cost several times that of small pages, as the host backs 2 MiB at
  // once. Measured on such a machine, replace on a 256 MiB file: 0.72 to 0.93 s without huge
  // pages, 1.43 to 1.67 s with them. A refusal (an old kernel) changes nothing else.
  prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
  KMemoryDebugReceiverSet(DiagnosticDiscard, nullptr);
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = SignalCleanUp;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
#endif
}

}  // namespace kmem
