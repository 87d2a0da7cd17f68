// kmem: exit codes, the one-line error every failure ends with, and the library's result codes
// in kmem's words.

#ifndef KMEM_FAILURE_H_
#define KMEM_FAILURE_H_

#include <string>

namespace kmem {

enum ExitCode {
  kExitSuccess = 0,   // done; for find and count: something was found
  kExitNotFound = 1,  // find and count: nothing found
  kExitUsage = 2,     // the command line, a pattern, a number or a range is wrong
  kExitIo = 3,        // a file cannot be read or written, or the data cannot be held
};

// Thrown by the commands; main writes "kmem: " + sMessage on standard error and leaves with
// lExit. Nothing is written to the input before a failure can no longer happen.
struct Failure {
  int lExit;
  std::string sMessage;
};

[[noreturn]] void UsageFail(const std::string& sMessage);
[[noreturn]] void IoFail(const std::string& sMessage);

// "FILE: cause" for the file as the user named it ("standard input" for "-").
std::string FileLabel(const std::string& sPath);

// Turns a library result code into a Failure naming the file and the operation: OffsetLimit,
// SpaceConflict and Parameter are usage errors, Allocation an input/output one (the data
// cannot be held). Returns when lErrorCode is ErrorCode_None.
void LibraryCheck(int lErrorCode, const std::string& sPath, const std::string& sWhat);

}  // namespace kmem

#endif  // KMEM_FAILURE_H_
