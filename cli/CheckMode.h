// vornsum -c: the check of each checksum file (TChecksumCheck) in the words
// of the *sum tools: an OK or FAILED line per checksum line, the warnings
// and the signature's report.
#pragma once

#include "ChecksumCheck.h"
#include "Console.h"
#include "Options.h"

#include <string>

class TCheckMode final : private ICheckListener {
public:
    TCheckMode(const TOptions& options, TConsole& console);

    // Checks the lines of sumFile ("-" for standard input) and prints their
    // results and its summary; true when every line checked out as the options ask.
    bool CheckFile(const std::string& sumFile);

private:
    void SignatureChecked(const TSignatureOutcome& outcome, bool linesChecked) override;
    void LinesChecked(std::vector<TCheckedLine> lines) override;
    void LineMisformatted(std::size_t lineNumber) override;
    void Waiting() override;
    // The warnings and errors after the lines of the file.
    void Summarize(const TCheckSummary& summary);

    const TOptions& FOptions;
    TConsole& FConsole;
    const TCheckSettings FSettings;
    // The file being checked, quoted, for the messages about it.
    std::string FDisplayName;
    // "improperly formatted SHA256 checksum line", as the *sum tools say it.
    std::string FMisformatted;
};
