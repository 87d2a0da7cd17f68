// kmem: failures and their messages.

#include "failure.h"

#include "k_memory.h"

namespace kmem {

// Ends a command by throwing a Failure that pairs an exit code with a message. LibraryCheck joins
// the file's label, the operation and a cause into that message, then throws through UsageFail or
// IoFail. FileLabel supplies the printable name.
void UsageFail(const std::string& sMessage) { throw Failure{kExitUsage, sMessage}; }

void IoFail(const std::string& sMessage) { throw Failure{kExitIo, sMessage}; }

std::string FileLabel(const std::string& sPath) {
  if (sPath == "-") return "standard input";
  // A control byte in a name (a line break) is written as an escape: the error stays one line.
  std::string sLabel;
  for (const char c : sPath) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20;
    // unsigned, UTF-8 names stay readable.
    const unsigned char uc = static_cast<unsigned char>(c);
    if (uc < 0x20 || uc == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      // Byte 0x1B becomes \x1B: its high four bits pick 1, its low four pick B.
      sLabel += c == '\n' ? std::string("\\n") : std::string("\\x") + kHex[uc >> 4] + kHex[uc & 15];
    } else {
      sLabel += c;
    }
  }
  return sLabel;
}

void LibraryCheck(int lErrorCode, const std::string& sPath, const std::string& sWhat) {
  if (lErrorCode == KMemory::ErrorCode_None) return;
  std::string sCause;
  switch (lErrorCode) {
    case KMemory::ErrorCode_OffsetLimit:
      sCause = "the range does not lie inside the data";
      break;
    case KMemory::ErrorCode_SpaceConflict:
      sCause = "the ranges overlap, or the range is too short for the operation";
      break;
    case KMemory::ErrorCode_Parameter:
      sCause = "a pattern or list is invalid";
      break;
    case KMemory::ErrorCode_Allocation:
      sCause = "the result cannot be held in memory";
      break;
    default:
      sCause = "the operation failed";
      break;
  }
  const std::string sMessage = FileLabel(sPath) + ": " + sWhat + ": " + sCause;
  // Codes that reach the default case also leave as usage errors.
  if (lErrorCode == KMemory::ErrorCode_Allocation) IoFail(sMessage);
  UsageFail(sMessage);
}

}  // namespace kmem
