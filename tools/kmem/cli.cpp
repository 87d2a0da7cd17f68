// kmem: the command line, parsed with CLI11. Every command, its options and its help text are
// declared here; the commands themselves see only the Options record.

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <vector>

#include "options.h"

namespace kmem {

namespace {

// Declares the subcommands of kmem and turns argv into the Options record. CommandLineParse builds
// the CLI11 tree through Builder, whose helpers bind options straight to fields of that record, so
// that parsing fills them. After a successful parse it adds what the bindings do not tell: whether
// a replacement was given at all, and the patterns in the order they were typed.
constexpr const char* kFooter =
    "Offsets and lengths are decimal or 0x-hexadecimal. FILE '-' or no FILE: standard input.\n"
    "Exit status: 0 done (find, count: something found), 1 nothing found, 2 usage error,\n"
    "3 input/output error.\n";

// CLI11 keeps references to the bound fields, and the callbacks capture this, so the Builder and
// the Options must stay in place until parsing is over.
struct Builder {
  Options* pOptions;
  std::vector<CLI::Option*> apPatternOptions;  // -e, -x, -f of every command
  // One sink serves the pattern options of all commands. Its content is not used: the values are
  // read back from each option's own results, which keep track of the option that gave them.
  std::vector<std::string> asSink;             // CLI11 stores the pattern values here too

  CLI::App* Command(CLI::App& app, const char* pszName, const char* pszDescription) {
    CLI::App* pCommand = app.add_subcommand(pszName, pszDescription);
    // Runs only for the command found on the line. It keeps the pointer pszName, not a copy, so
    // callers pass string literals.
    pCommand->callback([this, pszName] { pOptions->sCommand = pszName; });
    pCommand->footer(kFooter);
    return pCommand;
  }
  void File(CLI::App* pCommand) {
    pCommand->add_option("FILE", pOptions->sFile, "Input file ('-' or none: standard input)")
        ->type_name("FILE");
  }
  void Common(CLI::App* pCommand) {
    pCommand->add_flag("-q,--quiet", pOptions->bQuiet, "No progress bar and no summary");
    pCommand->add_flag("--json", pOptions->bJson, "Results as JSON lines");
  }
  void Range(CLI::App* pCommand) {
    pCommand->add_option("--offset", pOptions->sOffset, "Start of the range (default 0)")
        ->type_name("N");
    pCommand->add_option("--length", pOptions->sLength, "Length of the range (default: to the end)")
        ->type_name("N");
  }
  // None of these options is marked as required, so a command line without a pattern passes the
  // parser and leaves aPatterns empty.
  void Patterns(CLI::App* pCommand, const char* pszWhat) {
    for (const char* pszName : {"-e,--text", "-x,--hex-bytes", "-f,--pattern-file"}) {
      std::string sHelp;
      // Character 1 is the letter of the short form, 'x' in "-x,--hex-bytes", so the short name
      // has to come first in each string.
      if (pszName[1] == 'e') sHelp = std::string(pszWhat) + ": text with C escapes (\\n, \\x00)";
      if (pszName[1] == 'x') sHelp = std::string(pszWhat) + ": hexadecimal (\"DE AD BE EF\")";
      if (pszName[1] == 'f') sHelp = std::string(pszWhat) + ": the bytes of a file";
      CLI::Option* pOption = pCommand->add_option(pszName, asSink, sHelp);
      // An option bound to a vector would otherwise go on taking arguments: in "-e abc data.bin"
      // it would swallow the file name too. Limited to one value each time, it can still be
      // repeated.
      pOption->allow_extra_args(false)->type_name("TEXT");
      apPatternOptions.push_back(pOption);
    }
  }
  void Set(CLI::App* pCommand) {
    pCommand->add_flag("--set", pOptions->bSet,
                       "Treat the patterns' bytes as one set of byte values: any of them matches");
  }
  void Output(CLI::App* pCommand) {
    CLI::Option* pOutput =
        pCommand->add_option("-o,--output", pOptions->sOutput, "Write the result to FILE");
    CLI::Option* pInPlace =
        pCommand->add_flag("-i,--in-place", pOptions->bInPlace,
                           "Replace the input file (through a temporary file renamed over it)");
    // Giving both is a parse error, which ends in status 2.
    pOutput->excludes(pInPlace);
  }
  // The common frame of the commands that produce changed data; callers add only what is
  // particular to theirs.
  CLI::App* Edit(CLI::App& app, const char* pszName, const char* pszDescription) {
    CLI::App* pCommand = Command(app, pszName, pszDescription);
    File(pCommand);
    Range(pCommand);
    Output(pCommand);
    Common(pCommand);
    return pCommand;
  }
};

}  // namespace

// Returns -1 when the command should run, otherwise the exit status to end with. Patterns are
// appended to aPatterns, so pOptions should come in fresh.
int CommandLineParse(int argc, char** argv, const std::string& sVersion, Options* pOptions) {
  CLI::App app("kmem: find, count, replace and rearrange bytes in binary files", "kmem");
  // Exactly one command per run. Several commands bind the same fields, as swap and reverse do
  // with sUnit, and this keeps them from writing over each other.
  app.require_subcommand(1, 1);
  // "/tmp/x" is a file name, not an option, on Windows too (the commands inherit this).
  app.allow_windows_style_options(false);
  app.footer(kFooter);
  app.set_version_flag("--version", "kmem " + sVersion);
  Builder b{pOptions, {}, {}};

  CLI::App* pFind = b.Command(app, "find", "Print the offset of each occurrence of the patterns");
  b.File(pFind);
  b.Patterns(pFind, "Pattern");
  b.Set(pFind);
  b.Range(pFind);
  CLI::Option* pFirst = pFind->add_flag("--first", pOptions->bFirst, "Only the first occurrence");
  pFind->add_flag("--last", pOptions->bLast, "Only the last occurrence")->excludes(pFirst);
  pFind->add_flag("--hex", pOptions->bHex, "Offsets in hexadecimal");
  b.Common(pFind);

  CLI::App* pCount = b.Command(app, "count", "Print the number of occurrences (without overlap)");
  b.File(pCount);
  b.Patterns(pCount, "Pattern");
  b.Set(pCount);
  b.Range(pCount);
  b.Common(pCount);

  CLI::App* pReplace = b.Edit(app, "replace", "Replace every occurrence of the patterns");
  b.Patterns(pReplace, "Pattern");
  b.Set(pReplace);
  CLI::Option* pWith = pReplace->add_option("--with", pOptions->sWith,
                                            "Replacement: text with C escapes (may be empty)");
  CLI::Option* pWithHex =
      pReplace->add_option("--with-hex", pOptions->sWithHex, "Replacement: hexadecimal");
  pWith->excludes(pWithHex);

  CLI::App* pRemove = b.Edit(app, "remove",
                             "Remove every occurrence of the patterns, or without a pattern "
                             "the range given by --offset and --length");
  b.Patterns(pRemove, "Pattern");
  b.Set(pRemove);

  CLI::App* pInsertEvery =
      b.Edit(app, "insert-every", "Insert the pattern after every N bytes of the range");
  b.Patterns(pInsertEvery, "Bytes to insert");
  pInsertEvery->add_option("--every", pOptions->sEvery, "N: the bytes between insertions")
      ->required();
  pInsertEvery->add_flag("--at-start", pOptions->bAtStart, "Insert before the first N bytes too");

  CLI::App* pRemoveEvery = b.Edit(app, "remove-every",
                                  "Remove SIZE bytes after every N bytes of the range (undoes "
                                  "insert-every)");
  pRemoveEvery->add_option("--every", pOptions->sEvery, "N: the bytes kept between removals")
      ->required();
  pRemoveEvery->add_option("--size", pOptions->sSize, "SIZE: the bytes removed each time")
      ->required();
  pRemoveEvery->add_flag("--at-start", pOptions->bAtStart, "The range starts with a removal");

  CLI::App* pSwap = b.Edit(app, "swap",
                           "Exchange adjacent units (--unit), or reverse the byte order of "
                           "16-, 32- or 64-bit words (--word)");
  // Neither --unit nor --word is required here; the parser only refuses the two together.
  CLI::Option* pUnit =
      pSwap->add_option("--unit", pOptions->sUnit, "Exchange units 2i and 2i+1 of this many bytes");
  pSwap
      ->add_option("--word", pOptions->sWord, "Reverse the bytes of each word of 16, 32 or 64 bits")
      ->excludes(pUnit);

  CLI::App* pReverse = b.Edit(app, "reverse", "Mirror the range: its units in reverse order");
  pReverse->add_option("--unit", pOptions->sUnit, "Bytes per unit (default 1)");

  CLI::App* pMove = b.Edit(app, "move",
                           "Move the range (--offset, --length) before the byte at --to "
                           "(an offset in the input; the size of the data: to the end)");
  pMove->add_option("--to", pOptions->sTo, "Destination offset")->required();

  CLI::App* pFill = b.Edit(app, "fill", "Fill the range with the pattern, repeated");
  b.Patterns(pFill, "Fill pattern");

  CLI::App* pDump =
      b.Command(app, "dump", "Show the range as the library's text dump (hex and characters)");
  b.File(pDump);
  b.Range(pDump);
  b.Common(pDump);

  CLI::App* pInfo =
      b.Command(app, "info", "Show the size of FILE, the library version and CPU level");
  // Declared directly instead of through File and Common, because here no FILE does not mean
  // standard input and there is no --quiet.
  pInfo->add_option("FILE", pOptions->sFile, "Input file (optional)");
  pInfo->add_flag("--json", pOptions->bJson, "As one JSON line");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string sCommand;
    // At most one command was parsed, so the assignment loses nothing. A wrong option of find
    // points to "kmem find --help", and with no command the hint is "kmem --help".
    for (const CLI::App* pCommand : app.get_subcommands()) sCommand = pCommand->get_name() + " ";
    std::cerr << "kmem: " << e.what() << " (see kmem " << sCommand << "--help)" << std::endl;
    return 2;
  }
  // Without a FILE, info must not inherit whatever name the record holds by default; an empty name
  // says that none was given.
  if (pOptions->sCommand == "info" && pInfo->count("FILE") == 0) pOptions->sFile.clear();
  // The count tells an empty replacement, --with "", from none at all; the string alone is empty
  // in both cases.
  pOptions->bWith = pWith->count() != 0;
  pOptions->bWithHex = pWithHex->count() != 0;

  // The patterns in command-line order, whichever option gave each.
  for (const CLI::App* pCommand : app.get_subcommands()) {
    // Counts the values already taken from each option, because parse_order names an option once
    // per appearance while results holds its values together. For "-e a -x 62 -e c" the order is
    // e, x, e and the indexes are 0, 0, 1, which gives a, 62, c.
    std::map<const CLI::Option*, size_t> next;
    for (const CLI::Option* pOption : pCommand->parse_order()) {
      // parse_order also lists FILE, --offset and the rest; whatever matches no pattern option is
      // passed over.
      for (const CLI::Option* pPattern : b.apPatternOptions) {
        if (pOption != pPattern) continue;
        const size_t uIndex = next[pOption]++;
        // get_single_name gives the long name without dashes. Anything other than the two names
        // tested here becomes 'f', so a renamed or added pattern option needs a change here as
        // well.
        const char cKind = pOption->get_single_name() == "text"        ? 'e'
                           : pOption->get_single_name() == "hex-bytes" ? 'x'
                                                                       : 'f';
        pOptions->aPatterns.push_back(PatternArgument{cKind, pOption->results()[uIndex]});
      }
    }
  }
  // -1 lies outside the statuses 0 to 3 of the footer, so it cannot be mistaken for a finished
  // run.
  return -1;
}

}  // namespace kmem
