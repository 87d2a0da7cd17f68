// kmem: the command and option tables that the parser (cli.cpp), the help text and the man
// page (help.cpp) are all built from.

#ifndef KMEM_CLI_H_
#define KMEM_CLI_H_

#include <stddef.h>

#include <string>

#include "commands.h"
#include "options.h"

namespace kmem {

// One option: its short and long names (either may be null), the placeholder of its value
// (null for a flag), its help line, the commands that take it (a mask of CommandBit), and how
// the parser stores it.
struct OptionSpec {
  const char* pszShort;
  const char* pszLong;
  const char* pszValue;
  const char* pszHelp;
  unsigned uCommands;
  void (*pfnStore)(Options* pOptions, const std::string& sValue);
};

extern const CommandSpec kCommands[];
extern const size_t kCommandCount;
extern const OptionSpec kOptions[];
extern const size_t kOptionCount;

// The mask bit of command uIndex of kCommands.
inline unsigned CommandBit(size_t uIndex) { return 1u << uIndex; }
// The command named sName; null when there is none.
const CommandSpec* CommandLookup(const std::string& sName);
size_t CommandIndex(const CommandSpec* pCommand);

// The help text of one command (null: of kmem itself), as --help and kmem help show it.
std::string HelpText(const CommandSpec* pCommand);
// The man page, in roff.
std::string ManPage(const std::string& sVersion);

}  // namespace kmem

#endif  // KMEM_CLI_H_
