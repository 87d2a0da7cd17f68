// kmem: the command line, read against the option table (cli.h): kmem COMMAND [OPTIONS]
// [FILE...], kmem help [COMMAND], kmem --help, kmem --version. An option's value is always the
// next argument, whatever it begins with (-e -x looks for "-x"), or follows '=' in the same
// argument (--offset=-16) or a short name (-j4); short flags combine (-qi); "--" ends the
// options.

#include "cli.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "pattern.h"

namespace kmem {

namespace {

// An argument in single quotes for a message, its control bytes escaped.
std::string Named(const std::string& sText) {
  const std::string sQuoted = Quoted(sText);
  return "'" + sQuoted.substr(1, sQuoted.size() - 2) + "'";
}

// The usage failure of the parser: one line, and where to look.
int UsageError(const std::string& sMessage, const CommandSpec* pCommand) {
  fflush(stdout);
  fprintf(stderr, "kmem: %s (see kmem help%s%s)\n", sMessage.c_str(), pCommand ? " " : "",
          pCommand ? pCommand->pszName : "");
  return 2;
}

// The option spelled sName ("-e" or "--text") that command uCommand takes; *pbOther is set
// when some other command takes it.
const OptionSpec* OptionLookup(const std::string& sName, size_t uCommand, bool* pbOther) {
  *pbOther = false;
  for (size_t k = 0; k < kOptionCount; ++k) {
    const OptionSpec& option = kOptions[k];
    if ((option.pszShort == nullptr || sName != option.pszShort) &&
        (option.pszLong == nullptr || sName != option.pszLong)) {
      continue;
    }
    if ((option.uCommands & CommandBit(uCommand)) != 0) return &option;
    *pbOther = true;
  }
  return nullptr;
}

int OptionUnknown(const std::string& sName, bool bOther, const CommandSpec* pCommand) {
  return UsageError(bOther ? std::string(pCommand->pszName) + " takes no option " + sName
                           : "unknown option " + Named(sName),
                    pCommand);
}

}  // namespace

int CommandLineParse(int argc, char** argv, const std::string& sVersion, Options* pOptions) {
  if (argc < 2) return UsageError("no command given", nullptr);
  const std::string sFirst = argv[1];
  if (sFirst == "--version") {
    printf("kmem %s\n", sVersion.c_str());
    return 0;
  }
  if (sFirst == "--help" || sFirst == "-h" || sFirst == "help") {
    const std::string sTopic = argc > 2 ? argv[2] : "";
    if (sFirst == "help" && sTopic == "--man") {
      fputs(ManPage(sVersion).c_str(), stdout);
      return 0;
    }
    const CommandSpec* pTopic = sTopic.empty() ? nullptr : CommandLookup(sTopic);
    if (!sTopic.empty() && pTopic == nullptr) {
      return UsageError("unknown command " + Named(sTopic), nullptr);
    }
    if (argc > 3) return UsageError("help takes one COMMAND", nullptr);
    fputs(HelpText(pTopic).c_str(), stdout);
    return 0;
  }
  const CommandSpec* pCommand = CommandLookup(sFirst);
  if (pCommand == nullptr) {
    return UsageError(sFirst.compare(0, 1, "-") == 0
                          ? "unknown option " + Named(sFirst) + " before the command"
                          : "unknown command " + Named(sFirst),
                      nullptr);
  }
  const size_t uCommand = CommandIndex(pCommand);
  pOptions->sCommand = pCommand->pszName;
  bool bOptionsEnd = false;
  for (int k = 2; k < argc; ++k) {
    const std::string sArgument = argv[k];
    if (bOptionsEnd || sArgument.size() < 2 || sArgument[0] != '-') {
      pOptions->asFiles.push_back(sArgument);
      continue;
    }
    if (sArgument == "--") {
      bOptionsEnd = true;
      continue;
    }
    if (sArgument == "--help") {
      fputs(HelpText(pCommand).c_str(), stdout);
      return 0;
    }
    bool bOther = false;
    if (sArgument[1] == '-') {
      const size_t uEqual = sArgument.find('=');
      const std::string sName = sArgument.substr(0, uEqual);
      const OptionSpec* pOption = OptionLookup(sName, uCommand, &bOther);
      if (pOption == nullptr) return OptionUnknown(sName, bOther, pCommand);
      if (pOption->pszValue == nullptr) {
        if (uEqual != std::string::npos) return UsageError(sName + " takes no value", pCommand);
        pOption->pfnStore(pOptions, "");
      } else if (uEqual != std::string::npos) {
        pOption->pfnStore(pOptions, sArgument.substr(uEqual + 1));
      } else if (k + 1 < argc) {
        pOption->pfnStore(pOptions, argv[++k]);
      } else {
        return UsageError(sName + " needs a value: " + pOption->pszValue, pCommand);
      }
      continue;
    }
    // Short options: flags one after another, the last may take a value (the rest of the
    // argument, or the next one).
    for (size_t uAt = 1; uAt < sArgument.size(); ++uAt) {
      const std::string sName = std::string("-") + sArgument[uAt];
      const OptionSpec* pOption = OptionLookup(sName, uCommand, &bOther);
      if (pOption == nullptr) {
        return OptionUnknown(uAt == 1 ? sName : sName + " (in " + Named(sArgument) + ")", bOther,
                             pCommand);
      }
      if (pOption->pszValue == nullptr) {
        pOption->pfnStore(pOptions, "");
        continue;
      }
      if (uAt + 1 < sArgument.size()) {
        pOption->pfnStore(pOptions, sArgument.substr(uAt + 1));
      } else if (k + 1 < argc) {
        pOption->pfnStore(pOptions, argv[++k]);
      } else {
        return UsageError(sName + " needs a value: " + pOption->pszValue, pCommand);
      }
      break;
    }
  }
  return -1;
}

}  // namespace kmem
