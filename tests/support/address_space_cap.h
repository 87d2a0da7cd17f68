// Makes the heap refuse large blocks in the current process, so that a test can reach the
// path an operation takes when its temporary copy cannot be had. Meant for the child process
// of a death test: the cap cannot be lifted again. Off Linux, and under AddressSanitizer
// (which needs its own large mappings), the cap is not available.

#ifndef K_MEMORY_TESTS_SUPPORT_ADDRESS_SPACE_CAP_H_
#define K_MEMORY_TESTS_SUPPORT_ADDRESS_SPACE_CAP_H_

#if defined(__SANITIZE_ADDRESS__)
#define KMEMORY_TEST_ADDRESS_SPACE_CAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KMEMORY_TEST_ADDRESS_SPACE_CAP 0
#endif
#endif
#if !defined(KMEMORY_TEST_ADDRESS_SPACE_CAP)
#if defined(__linux__)
#define KMEMORY_TEST_ADDRESS_SPACE_CAP 1
#else
#define KMEMORY_TEST_ADDRESS_SPACE_CAP 0
#endif
#endif

#if KMEMORY_TEST_ADDRESS_SPACE_CAP
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kmemory_test {

// Under a user-mode emulator (qemu keeps the address-space limit for itself, so the heap
// never feels it) the cap has no effect. The test registration of an emulated build sets
// KMEMORY_TEST_EMULATED in the programs' environment.
inline bool AddressSpaceCapAvailable() { return getenv("KMEMORY_TEST_EMULATED") == nullptr; }

// Lets the address space grow by at most ullHeadroom more bytes. Answers false when the
// current size cannot be read or the limit cannot be set.
inline bool AddressSpaceCap(unsigned long long ullHeadroom) {
  FILE* pFile = fopen("/proc/self/statm", "r");
  if (pFile == nullptr) return false;
  unsigned long long ullPages = 0;
  const int lRead = fscanf(pFile, "%llu", &ullPages);
  fclose(pFile);
  if (lRead != 1) return false;
  const unsigned long long ullPageSize = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
  struct rlimit limit;
  limit.rlim_cur = static_cast<rlim_t>(ullPages * ullPageSize + ullHeadroom);
  limit.rlim_max = limit.rlim_cur;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace kmemory_test
#endif

#endif  // K_MEMORY_TESTS_SUPPORT_ADDRESS_SPACE_CAP_H_
