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
#if defined(__GLIBC__)
#include <malloc.h>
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
bool IsCharacterDevice(const StatRecord& st) { return (st.st_mode & _S_IFMT) == _S_IFCHR; }
int PathStat(const std::string& sPath, StatRecord* pStat) { return _stat64(sPath.c_str(), pStat); }
int FileOpenWrite(const char* pszPath) { return _open(pszPath, _O_WRONLY | _O_BINARY); }
bool MayWrite(const std::string& sPath) { return _access(sPath.c_str(), 2) == 0; }
// No kernel copy here: the caller copies through its buffer.
long long KernelCopy(int, unsigned long long*, int, size_t) {
  errno = ENOSYS;
  return -1;
}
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
bool IsCharacterDevice(const StatRecord& st) { return S_ISCHR(st.st_mode); }
int PathStat(const std::string& sPath, StatRecord* pStat) { return stat(sPath.c_str(), pStat); }
int FileOpenWrite(const char* pszPath) { return open(pszPath, O_WRONLY | O_CLOEXEC); }
bool MayWrite(const std::string& sPath) { return access(sPath.c_str(), W_OK) == 0; }
// Copies up to u bytes from lIn (at *pullAt, which moves; null: at its own position) to the
// end of lOut inside the kernel, where it can: returns what copy_file_range returns.
long long KernelCopy(int lIn, unsigned long long* pullAt, int lOut, size_t u) {
#if defined(__linux__)
  off_t at = pullAt != nullptr ? static_cast<off_t>(*pullAt) : 0;
  const ssize_t llDone = copy_file_range(lIn, pullAt != nullptr ? &at : nullptr, lOut, nullptr,
                                         std::min<size_t>(u, 1u << 30), 0);
  if (llDone > 0 && pullAt != nullptr) *pullAt = static_cast<unsigned long long>(at);
  return llDone;
#else
  (void)lIn, (void)pullAt, (void)lOut, (void)u;
  errno = ENOSYS;
  return -1;
#endif
}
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

Input::Input(const std::string& sPath, bool bRegularRequired) : m_sPath(sPath) {
  if (bRegularRequired) {
    StatRecord st;
    if (sPath == "-" || PathStat(sPath, &st) != 0 || !IsRegular(st)) {
      if (sPath != "-" && errno == ENOENT) IoFail(FileLabel(sPath) + ": " + ErrnoText());
      UsageFail(FileLabel(sPath) + ": -i edits regular files only");
    }
  }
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
    m_bDevice = IsCharacterDevice(st);
  }
}

Input::~Input() { Close(); }

void Input::Close() {
  if (m_bOwned) FileClose(m_lFd);
  m_bOwned = false;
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

void StandardOutputWrite(const void* pBytes, size_t uSize) {
  if (!WriteAll(1, static_cast<const unsigned char*>(pBytes), uSize, nullptr)) {
    IoFail("standard output: cannot write: " + ErrnoText());
  }
}


namespace {

// Bytes that small writes gather into before they go out, and the buffer of a copy that the
// kernel cannot do.
constexpr size_t kPendingSize = size_t{256} << 10;
constexpr size_t kCopySize = size_t{1} << 20;

// A kernel copy that failed for want of room: the write fails, with no second try.
bool OutputFull(int lErrno) {
#if defined(EDQUOT)
  if (lErrno == EDQUOT) return true;
#endif
  return lErrno == ENOSPC || lErrno == EFBIG;
}

#if !defined(_WIN32)
// The file a chain of symbolic links ends at, followed link by link, whether it exists or not
// (a dangling link is written through: the file it names is created). Empty after too many
// links.
std::string LinkTargetOf(const std::string& sPath) {
  std::string sAt = sPath;
  for (int lHops = 0; lHops < 40; ++lHops) {
    struct stat st;
    if (lstat(sAt.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return sAt;
    char szLink[PATH_MAX];
    const ssize_t llLength = readlink(sAt.c_str(), szLink, sizeof(szLink) - 1);
    if (llLength < 0) return sAt;
    const std::string sLink(szLink, static_cast<size_t>(llLength));
    sAt = sLink[0] == '/' ? sLink : FolderOf(sAt) + "/" + sLink;
  }
  errno = ELOOP;
  return std::string();
}
#endif

}  // namespace

Output::Output(const Destination& destination)
    : m_destination(destination),
      m_sLabel(destination.kind == Destination::Kind::kStandardOutput ? "standard output"
                                                                      : destination.sPath) {
  if (destination.kind == Destination::Kind::kStandardOutput) {
    m_lFd = 1;
    StatRecord st;
    m_bRegular = FileStat(1, &st) == 0 && IsRegular(st);
    return;
  }
  StatRecord stOld;
  const bool bExists = PathStat(destination.sPath, &stOld) == 0;
  if (!bExists && errno != ENOENT) IoFail(m_sLabel + ": " + ErrnoText());
  if (bExists && IsDirectory(stOld)) IoFail(m_sLabel + ": is a folder");
  if (bExists && !IsRegular(stOld)) {
    // A FIFO or a device takes the bytes as they come; it is never opened for reading.
    m_lFd = FileOpenWrite(destination.sPath.c_str());
    if (m_lFd < 0) IoFail(m_sLabel + ": " + ErrnoText());
    m_bOwned = true;
    return;
  }
  // As the shell's '>': an existing file that the user may not write is not replaced.
  if (bExists && destination.kind == Destination::Kind::kFile && !MayWrite(destination.sPath)) {
    IoFail(m_sLabel + ": " + ErrnoText());
  }
  m_sTarget = destination.sPath;
#if !defined(_WIN32)
  // A symbolic link stays a link: the file it names is replaced, or created when missing.
  char szResolved[PATH_MAX];
  if (bExists && realpath(m_sTarget.c_str(), szResolved) != nullptr) {
    m_sTarget = szResolved;
  } else if (!bExists) {
    m_sTarget = LinkTargetOf(destination.sPath);
    if (m_sTarget.empty()) IoFail(m_sLabel + ": " + ErrnoText());
  }
#endif
  m_sFolder = FolderOf(m_sTarget);
  m_lFd = TemporaryCreate(m_sFolder, BaseNameOf(m_sTarget));
  if (m_lFd < 0) {
    IoFail(m_sLabel + ": cannot create a temporary file in " + m_sFolder + ": " + ErrnoText());
  }
  m_bOwned = true;
  m_bTemporary = true;
  m_bRegular = true;
  m_bReplaces = bExists;
#if !defined(_WIN32)
  // The new file gets the old one's permissions (and owner, where allowed), or for a new file
  // what the umask leaves of 0666.
  mode_t mode;
  if (bExists) {
    mode = stOld.st_mode & 07777;
    if (fchown(m_lFd, stOld.st_uid, stOld.st_gid) != 0) {
      // Only the owner's group may fail to carry over for an ordinary user; the bits still do.
    }
  } else {
    const mode_t umaskOld = umask(0);
    umask(umaskOld);
    mode = 0666 & ~umaskOld;
  }
  if (fchmod(m_lFd, mode) != 0) WriteFail("cannot set the permissions of the temporary file");
#endif
}

Output::~Output() {
  if (m_bOwned) FileClose(m_lFd);
  if (m_bTemporary) TemporaryRemove();
}

void Output::WriteFail(const std::string& sWhat) { IoFail(m_sLabel + ": " + sWhat + ": " + ErrnoText()); }

void Output::RawWrite(const unsigned char* pucBytes, size_t uSize) {
  if (!WriteAll(m_lFd, pucBytes, uSize, nullptr)) WriteFail("cannot write");
  m_ullWritten += uSize;
}

void Output::Flush() {
  if (m_uPending == 0) return;
  const size_t uPending = m_uPending;
  m_uPending = 0;
  RawWrite(m_pBuffer.get(), uPending);
}

void Output::Write(const void* pBytes, size_t uSize) {
  const unsigned char* pucBytes = static_cast<const unsigned char*>(pBytes);
  if (m_uPending + uSize <= kPendingSize) {
    if (!m_pBuffer) m_pBuffer.reset(new unsigned char[kPendingSize]);
    memcpy(m_pBuffer.get() + m_uPending, pucBytes, uSize);
    m_uPending += uSize;
    return;
  }
  Flush();
  if (uSize < kPendingSize / 2) {
    Write(pucBytes, uSize);
    return;
  }
  RawWrite(pucBytes, uSize);
}

unsigned long long Output::CopyFrom(Input* pInput, unsigned long long ullCount) {
  Flush();
  unsigned long long ullDone = 0;
  // In the kernel while both are regular files, up to the test hook's failing byte.
  bool bKernel = m_bRegular && pInput->SizeKnown();
  while (bKernel && ullDone < ullCount && pInput->m_ullPosition < pInput->m_ullFailAt) {
    const unsigned long long ullWant = std::min<unsigned long long>(
        {ullCount - ullDone, pInput->m_ullFailAt - pInput->m_ullPosition, 1ull << 30});
    const long long llDone = KernelCopy(pInput->m_lFd, nullptr, m_lFd, static_cast<size_t>(ullWant));
    if (llDone < 0 && errno == EINTR) continue;
    if (llDone < 0 && OutputFull(errno)) WriteFail("cannot write");
    if (llDone <= 0) {
      // Not for these files (another file system, an old kernel): the buffer does it, from
      // where the kernel stopped. At the end of the input, the read below tells.
      bKernel = false;
      break;
    }
    ullDone += static_cast<unsigned long long>(llDone);
    pInput->m_ullPosition += static_cast<unsigned long long>(llDone);
    m_ullWritten += static_cast<unsigned long long>(llDone);
  }
  if (ullDone < ullCount && !m_pCopy) m_pCopy.reset(new unsigned char[kCopySize + kReadPadMax]);
  while (ullDone < ullCount) {
    const size_t uWant = static_cast<size_t>(std::min<unsigned long long>(ullCount - ullDone, kCopySize));
    unsigned char* pucAt = m_pCopy.get() + ReadPadGet(m_pCopy.get(), pInput->m_ullPosition);
    const size_t uRead = pInput->Read(pucAt, uWant);
    RawWrite(pucAt, uRead);
    ullDone += uRead;
    if (uRead < uWant) break;
  }
  return ullDone;
}

void Output::CopyAt(const Input& input, unsigned long long ullPosition, unsigned long long ullCount) {
  Flush();
  unsigned long long ullAt = ullPosition;
  const unsigned long long ullEnd = ullPosition + ullCount;
  bool bKernel = m_bRegular;
  while (bKernel && ullAt < ullEnd && ullAt < input.m_ullFailAt) {
    const unsigned long long ullWant =
        std::min<unsigned long long>({ullEnd - ullAt, input.m_ullFailAt - ullAt, 1ull << 30});
    const long long llDone = KernelCopy(input.m_lFd, &ullAt, m_lFd, static_cast<size_t>(ullWant));
    if (llDone < 0 && errno == EINTR) continue;
    if (llDone < 0 && OutputFull(errno)) WriteFail("cannot write");
    if (llDone <= 0) break;
    m_ullWritten += static_cast<unsigned long long>(llDone);
  }
  if (ullAt < ullEnd && !m_pCopy) m_pCopy.reset(new unsigned char[kCopySize + kReadPadMax]);
  while (ullAt < ullEnd) {
    const size_t uWant = static_cast<size_t>(std::min<unsigned long long>(ullEnd - ullAt, kCopySize));
    unsigned char* pucAt = m_pCopy.get() + ReadPadGet(m_pCopy.get(), ullAt);
    const size_t uRead = input.ReadAt(pucAt, uWant, ullAt);
    if (uRead < uWant) IoFail(FileLabel(input.PathGet()) + ": the file changed size while it was read");
    RawWrite(pucAt, uRead);
    ullAt += uRead;
  }
}

void Output::Commit() {
  Flush();
  if (!m_bTemporary) {
    if (m_bOwned) {
      const int lFd = m_lFd;
      m_bOwned = false;
      if (FileClose(lFd) != 0) WriteFail("cannot write");
    }
    return;
  }
  // A file that replaces one is on the disk before the rename, so that a crash leaves the old
  // one or the new one whole; a new file has nothing to lose, and is left to the system's
  // writeback as cp leaves it.
  if (m_bReplaces && FileSync(m_lFd) != 0) WriteFail("cannot flush to disk");
  m_bOwned = false;
  if (FileClose(m_lFd) != 0) WriteFail("cannot write");
#if defined(_WIN32)
  if (!MoveFileExA(g_szTemporaryPath, m_sTarget.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    IoFail(m_sLabel + ": cannot replace the file (Windows error " +
           std::to_string(GetLastError()) + ")");
  }
  g_bTemporaryLive = 0;
#else
  if (rename(g_szTemporaryPath, m_sTarget.c_str()) != 0) WriteFail("cannot replace the file");
  g_bTemporaryLive = 0;
  // The rename itself reaches the disk with the folder.
  const int lFolder = open(m_sFolder.c_str(), O_RDONLY | O_CLOEXEC);
  if (lFolder >= 0) {
    fsync(lFolder);
    close(lFolder);
  }
#endif
  m_bTemporary = false;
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
#if defined(__GLIBC__)
  // The edits take a block of about a chunk's size for every chunk (the library builds each
  // result in a new block) and give the last one back. Served from the heap and kept there,
  // those blocks are the same few pages over and over; above glibc's mapping threshold each
  // would be a fresh mapping whose every page faults on first use (measured, insert-every on
  // 1 GiB: 268,000 page faults and 0.9 s, against 0.2 s from the heap).
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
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
