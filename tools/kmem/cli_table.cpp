// kmem: the commands and their options, in one table each. The parser, --help, kmem help and
// the man page (kmem.1, written by kmem help --man) are all made from these.

#include <string>

#include "cli.h"

namespace kmem {

namespace {

// The mask bits of the commands, in the order of kCommands.
enum : unsigned {
  // Each value has to equal CommandBit of the command's row, since that function shifts 1u by the
  // row's index in kCommands and nothing ties the two lists together at compile time. A row
  // inserted in the middle without renumbering these would hand every later command the options of
  // its neighbour. The masks are unsigned int, so with 32-bit integers the table has room for 32
  // commands.
  kFind = 1u << 0,
  kCount = 1u << 1,
  kReplace = 1u << 2,
  kRemove = 1u << 3,
  kInsertEvery = 1u << 4,
  kRemoveEvery = 1u << 5,
  kSwap = 1u << 6,
  kReverse = 1u << 7,
  kMove = 1u << 8,
  kFill = 1u << 9,
  kDump = 1u << 10,
  kInfo = 1u << 11,
  // The groups below name commands that share options, so a new command joins an option's rows by
  // being added to the right group. This one is the commands that only report matches and accept
  // several files; it gates -H, -h and --threads.
  kScans = kFind | kCount,
  // insert-every and fill take a pattern too but do not search for it, so they stay out of this
  // group and are added by hand to the rows for -e, -x and --whole-file. Set, case and
  // pattern-file options thus remain limited to real searches.
  kSearches = kScans | kReplace | kRemove,
  // These are the commands that go through EditRun and produce a changed copy of the input, hence
  // --in-place. dump writes data as well but edits nothing, so it is added to the --output row
  // alone.
  kEdits = kReplace | kRemove | kInsertEvery | kRemoveEvery | kSwap | kReverse | kMove | kFill,
  // Bits 0 to 10, or 0x7FF: every command but info, which reads no range.
  kRanged = kEdits | kScans | kDump,
  kAll = kRanged | kInfo,
};

// Only records the argument: the text is kept as typed, with cKind telling how it is to be read
// ('e' escaped text, 'x' hexadecimal, 'f' a file of patterns, 'F' a whole file as one pattern).
// 'f' and 'F' differ only in case. Repeated options add entries, in the order of the calls.
void Pattern(Options* p, char cKind, const std::string& s) {
  p->aPatterns.push_back(PatternArgument{cKind, s});
}
// Along with the text, stores how many pattern arguments came before it, which is what lets a
// replacement be matched to its pattern later. For -e A --with X -e B --with Y, X is stored with 1
// and Y with 2; for -e A -e B --with X, X gets 2. This holds only if options are stored in
// command-line order. A pattern file counts as one argument here, however many lines it has.
void Replacement(Options* p, char cKind, const std::string& s) {
  p->aReplacements.push_back(ReplacementArgument{PatternArgument{cKind, s}, p->aPatterns.size()});
}

}  // namespace

// Row order is part of the contract: a row's index selects its mask bit, so dump, at index 10,
// must match kDump = 1u << 10. A new command is easiest appended at the end, with the next bit and
// a place in the groups above.
const CommandSpec kCommands[] = {
    {"find", "[FILE...]", "Print the offset of each occurrence of the patterns",
     "Print the offset of each occurrence, one a line: with several patterns the pattern's index "
     "after it, with --set the byte found in hexadecimal; with several files each line begins "
     "with the file's name and a colon. Occurrences follow one another without overlap: each "
     "search resumes behind the previous occurrence, the ones count counts and replace replaces. "
     "--first, --last and --max N print only the first, the last or the first N.",
     CommandFind},
    {"count", "[FILE...]", "Print the number of occurrences (without overlap)",
     "Print the number of occurrences, without overlap (\"aa\" occurs twice in \"aaaaa\"); with "
     "--each one count a pattern (or a byte value of a set), a line each: its index and its "
     "count.",
     CommandCount},
    {"replace", "[FILE]", "Replace every occurrence of the patterns",
     "Replace each occurrence (the first N with --max N) with --with TEXT or --with-hex HEX: one "
     "replacement for every pattern, or one after each pattern (-e A --with X -e B --with Y), "
     "the list's rule deciding which pattern an occurrence is.",
     CommandReplace},
    {"remove", "[FILE]", "Remove every occurrence of the patterns, or without a pattern the range",
     "Remove each occurrence (the first N with --max N); without a pattern, remove the range "
     "given by --offset and --length.",
     CommandRemove},
    {"insert-every", "[FILE]", "Insert the pattern after every N bytes of the range",
     "Insert the pattern after every --every N bytes of the range (and before the first ones "
     "with --at-start).",
     CommandInsertEvery},
    {"remove-every", "[FILE]", "Remove SIZE bytes after every N bytes (undoes insert-every)",
     "Remove --size SIZE bytes after every --every N bytes kept; undoes insert-every with the "
     "same options.",
     CommandRemoveEvery},
    {"swap", "[FILE]", "Exchange adjacent units, or reverse the byte order of words",
     "--word 16|32|64 reverses the byte order of each whole word of the range; --unit N "
     "exchanges units 2i and 2i+1 of N bytes.",
     CommandSwap},
    {"reverse", "[FILE]", "Mirror the range: its units in reverse order",
     "Mirror the range in units of --unit N bytes (default 1).", CommandReverse},
    {"move", "[FILE]", "Move the range before the byte at --to",
     "Move the range (--offset, --length) before the byte at --to N (an offset in the input; "
     "its size moves the range to the end).",
     CommandMove},
    {"fill", "[FILE]", "Fill the range with the pattern, repeated",
     "Fill the range with the pattern, repeated.", CommandFill},
    {"dump", "[FILE]", "Show the range in xxd's layout, or turn that text back into bytes (-r)",
     "Show the range as xxd does: the offset, 16 bytes in groups of two in hexadecimal, and the "
     "bytes as characters (\".\" for all but printable ASCII); kmem dump FILE | xxd -r gives "
     "FILE back. A range past the end stops at the end, as xxd -l does. -r reads such text "
     "(from kmem dump or xxd) and writes the bytes it describes, as xxd -r does; --format trace "
     "shows the library's own trace text instead.",
     CommandDump},
    {"info", "[FILE]", "Show the size of FILE, the library version and CPU level",
     "Show the size of FILE ('-': standard input, read to its end; none: no file), the "
     "library's version and build, and the CPU level its scans run at.",
     CommandInfo},
};
// Computed here because other files see kCommands through cli.h as an array of unknown size, on
// which sizeof does not compile.
const size_t kCommandCount = sizeof(kCommands) / sizeof(kCommands[0]);

// Each row's lambda captures nothing, which is what allows it to convert to the plain function
// pointer pfnStore. Flags ignore the value passed to them. Numbers are stored as text without any
// check, so a bad N is not noticed at this point. A repeated single-valued option overwrites the
// earlier value, whereas patterns and replacements accumulate. The mask limits a row to its
// commands: --max has bits 0, 2 and 3, so count, bit 1, does not take it.
const OptionSpec kOptions[] = {
    {"-e", "--text", "TEXT", "A pattern: text with C escapes (\\n, \\x00)",
     kSearches | kInsertEvery | kFill,
     [](Options* p, const std::string& s) { Pattern(p, 'e', s); }},
    {"-x", "--hex-bytes", "HEX", "A pattern in hexadecimal (\"DE AD BE EF\")",
     kSearches | kInsertEvery | kFill,
     [](Options* p, const std::string& s) { Pattern(p, 'x', s); }},
    {"-f", "--pattern-file", "FILE", "Patterns from FILE, one a line ('-': standard input)",
     kSearches, [](Options* p, const std::string& s) { Pattern(p, 'f', s); }},
    {nullptr, "--whole-file", "FILE", "The whole content of FILE as one pattern",
     kSearches | kInsertEvery | kFill,
     [](Options* p, const std::string& s) { Pattern(p, 'F', s); }},
    {nullptr, "--set", nullptr,
     "The patterns' bytes are one set of byte values, any of which matches; -e takes ranges "
     "(a-z, \\000-\\037) and a first ^ for the complement",
     kSearches, [](Options* p, const std::string&) { p->bSet = true; }},
    {nullptr, "--complement", nullptr, "With --set: every byte value but those given", kSearches,
     [](Options* p, const std::string&) { p->bComplement = true; }},
    {"-I", "--ignore-case", nullptr, "ASCII letters match in either case", kSearches,
     [](Options* p, const std::string&) { p->bIgnoreCase = true; }},
    {nullptr, "--with", "TEXT",
     "Replacement: text with C escapes (may be empty); one for all the patterns, or one after "
     "each",
     kReplace, [](Options* p, const std::string& s) { Replacement(p, 'e', s); }},
    {nullptr, "--with-hex", "HEX", "Replacement in hexadecimal", kReplace,
     [](Options* p, const std::string& s) { Replacement(p, 'x', s); }},
    {"-m", "--max", "N", "Only the first N occurrences", kFind | kReplace | kRemove,
     [](Options* p, const std::string& s) { p->sMax = s; }},
    {nullptr, "--first", nullptr, "Only the first occurrence", kFind,
     [](Options* p, const std::string&) { p->bFirst = true; }},
    {nullptr, "--last", nullptr, "Only the last occurrence", kFind,
     [](Options* p, const std::string&) { p->bLast = true; }},
    {nullptr, "--hex", nullptr, "Offsets in hexadecimal", kFind,
     [](Options* p, const std::string&) { p->bHex = true; }},
    {nullptr, "--each", nullptr, "One count a pattern (with --set: a byte value), a line each",
     kCount, [](Options* p, const std::string&) { p->bEach = true; }},
    {"-H", "--with-filename", nullptr, "Begin each result line with the file's name", kScans,
     [](Options* p, const std::string&) { p->bWithNames = true; }},
    {"-h", "--no-filename", nullptr, "Never begin a result line with the file's name", kScans,
     [](Options* p, const std::string&) { p->bNoNames = true; }},
    {nullptr, "--offset", "N", "Start of the range (default 0; negative: counted from the end)",
     kRanged, [](Options* p, const std::string& s) { p->sOffset = s; }},
    {nullptr, "--length", "N", "Length of the range (default: to the end)", kRanged,
     [](Options* p, const std::string& s) { p->sLength = s; }},
    {nullptr, "--every", "N", "The bytes between two insertions, or kept between two removals",
     kInsertEvery | kRemoveEvery, [](Options* p, const std::string& s) { p->sEvery = s; }},
    {nullptr, "--size", "N", "The bytes removed each time", kRemoveEvery,
     [](Options* p, const std::string& s) { p->sSize = s; }},
    {nullptr, "--at-start", nullptr, "The range begins with an insertion or a removal",
     kInsertEvery | kRemoveEvery, [](Options* p, const std::string&) { p->bAtStart = true; }},
    {nullptr, "--unit", "N", "Bytes per unit (swap: exchange units 2i and 2i+1; reverse: 1)",
     kSwap | kReverse, [](Options* p, const std::string& s) { p->sUnit = s; }},
    {nullptr, "--word", "BITS", "Reverse the bytes of each word of 16, 32 or 64 bits", kSwap,
     [](Options* p, const std::string& s) { p->sWord = s; }},
    {nullptr, "--to", "N", "Destination offset", kMove,
     [](Options* p, const std::string& s) { p->sTo = s; }},
    {"-r", "--reverse", nullptr, "Turn xxd's text back into bytes, as xxd -r does", kDump,
     [](Options* p, const std::string&) { p->bReverse = true; }},
    {nullptr, "--format", "FORMAT", "xxd (the default) or trace: the library's trace text", kDump,
     [](Options* p, const std::string& s) { p->sFormat = s; }},
    {"-o", "--output", "FILE", "Write the result to FILE", kEdits | kDump,
     [](Options* p, const std::string& s) { p->sOutput = s; }},
    {"-i", "--in-place", nullptr,
     "Replace the input file (through a temporary file renamed over it)", kEdits,
     [](Options* p, const std::string&) { p->bInPlace = true; }},
    {"-j", "--threads", "N",
     "Threads that scan a file (default: the processors this process may use)", kScans,
     [](Options* p, const std::string& s) { p->sThreads = s; }},
    {nullptr, "--stats", nullptr, "Write what was done (counts, sizes) on standard error", kRanged,
     [](Options* p, const std::string&) { p->bStats = true; }},
    {nullptr, "--json", nullptr, "Results as JSON lines", kAll,
     [](Options* p, const std::string&) { p->bJson = true; }},
    {"-q", "--quiet", nullptr, "No progress bar", kRanged,
     [](Options* p, const std::string&) { p->bQuiet = true; }},
};
const size_t kOptionCount = sizeof(kOptions) / sizeof(kOptions[0]);

// The result points into the static table, so it stays valid for the whole run, needs no freeing
// and can be passed to CommandIndex.
const CommandSpec* CommandLookup(const std::string& sName) {
  // Iterates by reference on purpose: with a copy, the returned address would be that of a local
  // variable instead of a table row.
  for (const CommandSpec& command : kCommands) {
    // Compares the characters, exactly and with case: "rep" or "Replace" does not find "replace".
    if (sName == command.pszName) return &command;
  }
  return nullptr;
}

// The inverse of indexing kCommands, used to get from a command to its bit: for the fill row it
// gives 9, and CommandBit(9) is kFill. pCommand must point at an element of kCommands itself; a
// copy of a row or the null of a failed CommandLookup has no index.
size_t CommandIndex(const CommandSpec* pCommand) {
  // Pointer subtraction counts rows, not bytes, and is signed; for a pointer into the table it is
  // never negative, so the cast keeps its value.
  return static_cast<size_t>(pCommand - kCommands);
}

}  // namespace kmem
