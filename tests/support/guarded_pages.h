// Memory with an inaccessible page on each side, for tests that a kernel reads nothing outside
// its range: a read past the end of the usable bytes, or before their start, faults.

#ifndef K_MEMORY_TESTS_SUPPORT_GUARDED_PAGES_H_
#define K_MEMORY_TESTS_SUPPORT_GUARDED_PAGES_H_

#include <stddef.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kmemory_test {

// kPages usable pages between two guard pages. Begin() is the first usable byte (right after
// the lower guard page), End() the byte after the last (the upper guard page starts there).
class GuardedPages {
 public:
  static constexpr size_t kPages = 2;

  GuardedPages() {
    m_uPage = PageSize();
    const size_t uTotal = (kPages + 2) * m_uPage;
#if defined(_WIN32)
    m_pBase = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, uTotal, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD ulOld = 0;
    VirtualProtect(m_pBase, m_uPage, PAGE_NOACCESS, &ulOld);
    VirtualProtect(m_pBase + (kPages + 1) * m_uPage, m_uPage, PAGE_NOACCESS, &ulOld);
#else
    void* p = mmap(nullptr, uTotal, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    m_pBase = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    if (m_pBase != nullptr) {
      mprotect(m_pBase, m_uPage, PROT_NONE);
      mprotect(m_pBase + (kPages + 1) * m_uPage, m_uPage, PROT_NONE);
    }
#endif
  }
  ~GuardedPages() {
    if (m_pBase == nullptr) return;
#if defined(_WIN32)
    VirtualFree(m_pBase, 0, MEM_RELEASE);
#else
    munmap(m_pBase, (kPages + 2) * m_uPage);
#endif
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;

  bool Valid() const { return m_pBase != nullptr; }
  unsigned char* Begin() const { return m_pBase + m_uPage; }
  unsigned char* End() const { return m_pBase + (kPages + 1) * m_uPage; }
  size_t Size() const { return kPages * m_uPage; }

 private:
  static size_t PageSize() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
  }

  unsigned char* m_pBase = nullptr;
  size_t m_uPage = 0;
};

}  // namespace kmemory_test

#endif  // K_MEMORY_TESTS_SUPPORT_GUARDED_PAGES_H_
