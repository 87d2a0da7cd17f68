/* The C interface's checks as an MSVC-ABI Windows program without a C runtime: built by clang
 * for *-pc-windows-msvc and linked by lld-link against the DLL's import library and kernel32
 * alone. It prints each failed check to standard output and exits 0 when all passed. */

#include <stddef.h>

#include "c_checks.h"
#include "k_memory_c.h"

/* The kernel32 functions this program calls, declared here: no Windows SDK is needed. */
#define KERNEL32_API __declspec(dllimport)
KERNEL32_API void* __stdcall GetStdHandle(unsigned long ulStdHandle);
KERNEL32_API int __stdcall WriteFile(void* pFile, const void* pBuffer, unsigned long ulBytes,
                                     unsigned long* pulWritten, void* pOverlapped);
KERNEL32_API __declspec(noreturn) void __stdcall ExitProcess(unsigned int uExitCode);
#define STD_OUTPUT_HANDLE ((unsigned long)-11)

/* What the compiler may call on its own for copies and clears of aggregates (cdecl, whatever
 * this program's default convention), and the marker the MSVC ABI wants from any program that
 * uses floating point. */
void* __cdecl memcpy(void* pDestination, const void* pSource, size_t nBytes) {
  volatile unsigned char* puc = (volatile unsigned char*)pDestination;
  const unsigned char* pucSource = (const unsigned char*)pSource;
  while (nBytes-- > 0) *puc++ = *pucSource++;
  return pDestination;
}
void* __cdecl memset(void* pDestination, int lByte, size_t nBytes) {
  volatile unsigned char* puc = (volatile unsigned char*)pDestination;
  while (nBytes-- > 0) *puc++ = (unsigned char)lByte;
  return pDestination;
}
int _fltused = 0;

static void Write(const char* psz) {
  unsigned long ulLength = 0, ulWritten = 0;
  while (psz[ulLength] != '\0') ++ulLength;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), psz, ulLength, &ulWritten, NULL);
}

static void WriteNumber(int lValue) {
  char acDigits[12];
  int i = 11;
  acDigits[i] = '\0';
  do {
    acDigits[--i] = (char)('0' + lValue % 10);
    lValue /= 10;
  } while (lValue > 0 && i > 0);
  Write(acDigits + i);
}

static void PrintFailure(int lLine, const char* pszCondition) {
  Write("c_checks.c:");
  WriteNumber(lLine);
  Write(": check failed: ");
  Write(pszCondition);
  Write("\n");
}

void __cdecl KMemoryConsumerStart(void) {
  int lFailures = KMemoryCChecksRun(PrintFailure, KMEMORY_UNICODE, 1);
  Write(lFailures == 0 ? "PASSED" : "FAILED");
  Write(": the C interface's checks from an MSVC-ABI program, ");
  WriteNumber(lFailures);
  Write(" failed\n");
  ExitProcess(lFailures == 0 ? 0u : 1u);
}
