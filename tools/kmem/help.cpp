// kmem: the help text and the man page, both written from the command and option tables.

#include <string>

#include "cli.h"

namespace kmem {

namespace {

constexpr const char* kFooter =
    "Numbers are decimal or 0x-hexadecimal, with K, M, G or T for 2^10, 2^20, 2^30, 2^40.\n"
    "FILE '-' or no FILE: standard input (info: no FILE, no file). Success is silent:\n"
    "--stats and --json report. Exit status: 0 done (find, count: something found),\n"
    "1 nothing found, 2 usage error, 3 input/output error.\n";

// The names of an option as help shows them: "-e, --text TEXT".
std::string OptionNames(const OptionSpec& option) {
  std::string sNames;
  if (option.pszShort != nullptr) sNames = option.pszShort;
  if (option.pszLong != nullptr)
    sNames += (sNames.empty() ? "" : ", ") + std::string(option.pszLong);
  if (option.pszValue != nullptr) sNames += std::string(" ") + option.pszValue;
  return sNames;
}

// The commands that take an option, for the man page: "find, count".
std::string OptionCommands(const OptionSpec& option) {
  std::string sCommands;
  size_t uTaken = 0;
  for (size_t k = 0; k < kCommandCount; ++k) {
    if ((option.uCommands & CommandBit(k)) == 0) continue;
    sCommands += (sCommands.empty() ? "" : ", ") + std::string(kCommands[k].pszName);
    ++uTaken;
  }
  return uTaken == kCommandCount ? std::string("every command") : sCommands;
}

// Text for roff: backslashes and dashes escaped, a line never beginning with '.' or '\''.
std::string Roff(const std::string& sText) {
  std::string sOut;
  for (const char c : sText) {
    if (c == '\\') {
      sOut += "\\e";
    } else if (c == '-') {
      sOut += "\\-";
    } else {
      sOut += c;
    }
  }
  if (!sOut.empty() && (sOut[0] == '.' || sOut[0] == '\'')) sOut = "\\&" + sOut;
  return sOut;
}

constexpr const char* kManDescription =
    "kmem edits binary data with the k_memory library. Without FILE (info excepted), or with -, it "
    "reads "
    "standard input. find, count and dump stream the input in chunks and work on files of any "
    "size; find and count read and scan a regular file on several threads (-j) where no two "
    "occurrences can overlap, and give the same results in the same order. The edit commands "
    "write the result to standard output, to -o FILE, or over the input with -i. On success "
    "kmem says nothing but the results; --stats writes what was done on standard error and "
    "--json writes every result and summary as JSON lines.";

constexpr const char* kManPatterns[] = {
    "-e TEXT is literal text with C escapes: \\n, \\t, \\r, \\0, \\NNN (octal), \\xHH, \\\\. "
    "-x HEX is hexadecimal bytes, two digits each, optionally separated by spaces, colons, "
    "commas or dashes: -x \"DE AD BE EF\". -f FILE gives one pattern a line, as grep -f does "
    "(line breaks not included, empty lines skipped); --whole-file FILE the file's whole content "
    "as one pattern. FILE - is standard input.",
    "Several patterns make a list: at each offset the longest pattern that matches wins (of "
    "equal lengths, the first given). -I matches ASCII letters in either case. With --set, the "
    "patterns' bytes form one set of byte values, any of which matches; in -e text X-Y is every "
    "byte from X to Y (a-z, \\000-\\037, as tr reads them), and a ^ that begins the first -e, "
    "or --complement, takes every byte value but those.",
};

constexpr const char* kManRanges =
    "--offset N and --length N limit a command to a range (default: the whole input). A negative "
    "offset counts from the end (--offset -16: the last 16 bytes). Numbers are decimal or "
    "0x-hexadecimal and take K, M, G or T (2^10 to 2^40): --length 4K. An offset past the end "
    "is an error whatever the length, as is a range that ends past the end (dump stops at the "
    "end instead, as xxd -l does); a length of 0xffffffffffffffff means to the end.";

constexpr const char* kManFiles =
    "The edits stream: they read the input in chunks and write the result as it is made, in a "
    "few MiB of memory whatever the input's size (from a pipe, reverse holds the range, move the "
    "part that waits for bytes read after it, and an edit over periods or units larger than a "
    "chunk holds one of them). A character device such as /dev/zero is read no further than "
    "the range. -o FILE and -i write a regular file as a temporary file in the same folder, "
    "renamed over the target (flushed to disk first when it replaces a file), keeping the "
    "permissions of the file it replaces: a failed or interrupted run (disk full, a file-size "
    "limit, no permission, SIGINT, SIGTERM, SIGHUP) leaves the target as it was and no "
    "temporary file. -o onto a FIFO or a device writes to it as it is; onto an existing file "
    "the user may not write it is refused, as the shell's > refuses it; a symbolic link stays a "
    "link and the file it names, even a missing one, receives the result. -i takes regular "
    "files only.";

constexpr const char* kManExamples[] = {
    "kmem find -x \"DE AD BE EF\" --hex firmware.bin",
    "kmem find -I -e error -H logs/*.txt",
    "kmem count --each -e GET -e POST access.log",
    "kmem count --set -e '\\000-\\037' --complement data.bin",
    "kmem replace -e \"\\r\\n\" --with \"\\n\" -e \"\\t\" --with \" \" -i notes.txt",
    "kmem replace -e foo --with bar --max 1 --stats -i config.txt",
    "kmem remove -f badwords.txt -o clean.txt text.txt",
    "kmem swap --word 16 --offset 44 -o samples.be.raw samples.raw",
    "kmem dump --offset -64 firmware.bin",
    "kmem dump firmware.bin | kmem dump -r -o copy.bin",
};

}  // namespace

std::string HelpText(const CommandSpec* pCommand) {
  std::string sText;
  if (pCommand == nullptr) {
    sText =
        "kmem: find, count, replace and rearrange bytes in binary files\n\n"
        "Usage: kmem COMMAND [OPTIONS] [FILE]\n"
        "       kmem help [COMMAND]\n"
        "       kmem --help | --version\n\nCommands:\n";
    for (size_t k = 0; k < kCommandCount; ++k) {
      const std::string sName = kCommands[k].pszName;
      sText += "  " + sName + std::string(sName.size() < 14 ? 14 - sName.size() : 1, ' ') +
               kCommands[k].pszSummary + "\n";
    }
    return sText + "\n" + kFooter;
  }
  const size_t uCommand = CommandIndex(pCommand);
  sText = std::string("Usage: kmem ") + pCommand->pszName + " [OPTIONS] " + pCommand->pszArguments +
          "\n\n" + pCommand->pszSummary + "\n\nOptions:\n";
  for (size_t k = 0; k < kOptionCount; ++k) {
    if ((kOptions[k].uCommands & CommandBit(uCommand)) == 0) continue;
    const std::string sNames = OptionNames(kOptions[k]);
    sText += "  " + sNames + std::string(sNames.size() < 24 ? 24 - sNames.size() : 1, ' ') +
             kOptions[k].pszHelp + "\n";
  }
  sText += "  --help                  This text\n";
  return sText + "\n" + kFooter;
}

std::string ManPage(const std::string& sVersion) {
  std::string s = ".\\\" Written by kmem help --man from the tool's option table; do not edit.\n";
  s += ".TH KMEM 1 \"2026\" \"k_memory " + sVersion + "\" \"User Commands\"\n";
  s += ".SH NAME\nkmem \\- find, count, replace and rearrange bytes in binary files\n";
  s += ".SH SYNOPSIS\n.B kmem\n.I COMMAND\n.RI [ OPTIONS ]\n.RI [ FILE ...]\n.br\n"
       ".B kmem help\n.RI [ COMMAND ]\n.br\n.B kmem\n.BR \\-\\-help \" | \" \\-\\-version\n";
  s += ".SH DESCRIPTION\n" + Roff(kManDescription) + "\n";
  s += ".SH COMMANDS\n";
  for (size_t k = 0; k < kCommandCount; ++k) {
    s += ".TP\n.B " + Roff(kCommands[k].pszName) + " \\fR" + Roff(kCommands[k].pszArguments) +
         "\\fP\n" + Roff(kCommands[k].pszDescription) + "\n";
  }
  s += ".SH PATTERNS\n";
  for (const char* pszParagraph : kManPatterns) s += ".PP\n" + Roff(pszParagraph) + "\n";
  s += ".SH OPTIONS\n";
  for (size_t k = 0; k < kOptionCount; ++k) {
    s += ".TP\n.B " + Roff(OptionNames(kOptions[k])) + "\n" + Roff(kOptions[k].pszHelp) + " (" +
         Roff(OptionCommands(kOptions[k])) + ").\n";
  }
  s += ".TP\n.B \\-\\-help\nThe command's options.\n";
  s += ".SH RANGES AND NUMBERS\n" + Roff(kManRanges) + "\n";
  s += ".SH FILES\n" + Roff(kManFiles) + "\n";
  s += ".SH EXIT STATUS\n0 success (for find and count: something was found); 1 nothing found; "
       "2 usage error (bad option, pattern, number, or a range outside the data); 3 "
       "input/output error (a file missing or unreadable, a write refused, data too large to "
       "hold). Every error is one line on standard error naming the file and the cause; the "
       "input is never changed then.\n";
  s += ".SH EXAMPLES\n.nf\n";
  for (const char* pszExample : kManExamples) s += Roff(pszExample) + "\n";
  s += ".fi\n";
  s += ".SH ENVIRONMENT\n.TP\n.B KMEMORY_CPU\nCaps the CPU level of the library's scans: "
       "generic, sse4.2, avx2 or avx512 (x86), generic or neon (aarch64).\n";
  return s;
}

}  // namespace kmem
