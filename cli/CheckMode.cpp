/*
 * Checks one checksum file and prints what comes of it, at the verbosity asked for. CheckFile
 * first sets the two texts that the messages share, FDisplayName and FMisformatted, then runs the
 * check, which calls back the listener methods as results come, and last prints the summary. Each
 * method gathers its messages in a TOutput and prints them in one go, so that the console clears
 * the progress line once for all of them. Results go to standard output, complaints and warnings
 * to standard error.
 */
#include "CheckMode.h"

#include "ChecksumFiles.h"
#include "SumLines.h"

#include <cstring>

namespace {

// The verb is part of the words passed in, so that it agrees with the count: 1 gives "1 line is",
// 0 and 3 give "0 lines are" and "3 lines are".
std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The report of a signature's outcome, after "vornsum: SUMFILE: ".
std::string SignatureReport(const TSignatureOutcome& outcome) {
    // The signer's name goes before the fingerprint when there is one, else the fingerprint stands
    // alone.
    const std::string key = outcome.Signer.empty()
                                ? GroupedFingerprint(outcome.Fingerprint)
                                : outcome.Signer + ", " + GroupedFingerprint(outcome.Fingerprint);
    switch (outcome.Verdict) {
    case TSignatureVerdict::Good:
        return "good signature by " + key;
    case TSignatureVerdict::Bad:
        return "BAD signature (" + outcome.SignatureFile + "): " + outcome.Reason +
               "; no line is checked";
    case TSignatureVerdict::UnknownKey:
        // The fingerprint is used here and not the text in key, as the key itself is not on this
        // computer. A publisher, when known, follows in brackets.
        return "signed by key " + GroupedFingerprint(outcome.Fingerprint) +
               (outcome.Publisher.empty() ? "" : " (" + outcome.Publisher + ")") +
               ", which this computer does not have: add the publisher's key (--keyring FILE) "
               "to check it";
    case TSignatureVerdict::NoSignature:
        return "not signed: " + outcome.Reason;
    case TSignatureVerdict::Error:
        return "signature not checked: " + outcome.Reason;
    default:
        // The verdicts without a case of their own end here, and Reason tells them apart.
        return "the signature by " + key + " does not count: " + outcome.Reason;
    }
}

// The algorithm the lines of a checksum file are under, as the *sum tools
// name it in their complaints.
std::string MisformattedLine(const TOptions& options, const THashAlgorithm* fileNamed) {
    // A single algorithm given in the options wins over the file's name, which counts only when
    // none was given. With two or more no one name fits, and the message is just "improperly
    // formatted checksum line".
    const THashAlgorithm* linesNamed = options.Algorithms.size() == 1 ? options.Algorithms[0]
                                       : options.Algorithms.empty()   ? fileNamed
                                                                      : nullptr;
    return "improperly formatted " +
           (linesNamed != nullptr ? std::string(linesNamed->Name) + " " : std::string()) +
           "checksum line";
}

} // namespace

// The options and the console are kept by reference and must outlive this object. The settings are
// copied from the options once, so they serve each file checked. Misformatted lines are reported
// one by one only at Warn; otherwise just their count shows in the summary.
TCheckMode::TCheckMode(const TOptions& options, TConsole& console)
    : FOptions(options), FConsole(console),
      FSettings{.Algorithms = options.Algorithms,
                .IgnoreMissing = options.IgnoreMissing,
                .Lanes = options.Lanes,
                .Jobs = options.Jobs,
                .RequireSignature = options.RequireSignature,
                .Keyrings = options.Keyrings,
                .ReportMisformattedLines = options.Verbosity == TVerbosity::Warn} {}

void TCheckMode::SignatureChecked(const TSignatureOutcome& outcome, bool linesChecked) {
    // An unsigned file is reported only when a signature was required.
    const bool report = outcome.Verdict != TSignatureVerdict::NoSignature || !linesChecked;
    // At Status even a refusal is silent here, and only the result of CheckFile tells of it.
    if (!report || FOptions.Verbosity == TVerbosity::Status) return;
    TOutput output;
    output.Err(FDisplayName + ": " + SignatureReport(outcome));
    // The report of a bad signature already ends in "no line is checked", so this second message
    // is left to the other verdicts.
    if (!linesChecked && outcome.Verdict != TSignatureVerdict::Bad)
        output.Err(FDisplayName + ": no line is checked without a good signature "
                                  "(--require-signature)");
    FConsole.Print(output);
}

void TCheckMode::LinesChecked(std::vector<TCheckedLine> lines) {
    TOutput output;
    for (const TCheckedLine& line : lines) {
        switch (line.Outcome) {
        case TLineOutcome::Missing:
        case TLineOutcome::Elsewhere:  // settings that vornsum leaves off
        case TLineOutcome::NotRegular: // give these two
            break;
        case TLineOutcome::Unreadable:
            // The system's error is printed at every verbosity; Status holds back only the result
            // line below it.
            output.Err(QuoteName(line.FileName) + ": " + line.Error);
            if (FOptions.Verbosity != TVerbosity::Status)
                output.Out(FormatResultLine(line.FileName, "FAILED open or read"));
            break;
        case TLineOutcome::Verified:
            if (FOptions.Verbosity == TVerbosity::Status || FOptions.Verbosity == TVerbosity::Quiet)
                break;
            // The algorithm is named when the line alone does not settle it, because it was
            // guessed or had several candidates: "OK (SHA256)" rather than "OK".
            output.Out(FormatResultLine(line.FileName,
                                        line.Guessed || line.Candidates.size() > 1
                                            ? std::string("OK (") + line.Match->Name + ")"
                                            : std::string("OK")));
            break;
        case TLineOutcome::Mismatched:
            if (FOptions.Verbosity == TVerbosity::Status) break;
            output.Out(FormatResultLine(line.FileName, "FAILED"));
            // With a guessed algorithm a mismatch may only mean that another one of the same
            // length was used, so the hint points to -a. An empty hint prints nothing.
            if (line.Guessed)
                if (const std::string hint = OtherAlgorithmsHint(
                        line.Candidates, line.Hex.size(),
                        {"name it with -a to try it", "name one with -a to try it"});
                    !hint.empty())
                    output.Err(QuoteName(line.FileName) + ": " + hint);
            break;
        }
    }
    FConsole.Print(output);
}

void TCheckMode::LineMisformatted(std::size_t lineNumber) {
    TOutput output;
    // The file, the line's number and the complaint, as in "SHA256SUMS: 3: improperly formatted
    // SHA256 checksum line".
    output.Err(FDisplayName + ": " + std::to_string(lineNumber) + ": " + FMisformatted);
    FConsole.Print(output);
}

void TCheckMode::Waiting() {
    FConsole.Progress().Redraw();
}

void TCheckMode::Summarize(const TCheckSummary& summary) {
    TOutput output;
    // The first condition that holds decides: a file that could not be opened or read through gets
    // that one message and no warnings with counts. These errors are printed at Status too, unlike
    // the counts in the last branch.
    if (summary.OpenError != 0) {
        output.Err(FDisplayName + ": " + std::strerror(summary.OpenError));
    } else if (summary.ReadError != 0) {
        output.Err(FDisplayName + ": read error: " + std::strerror(summary.ReadError));
    } else if (summary.SignatureRefused) {
        // Said with the signature's report.
    } else if (summary.LateClearSignedBlock) {
        // The shift by 20 turns the limit from bytes into MiB.
        output.Err(FDisplayName + ": a clear-signed block after the first " +
                   std::to_string(MaxWholeChecksumFileSize >> 20) + " MiB is not checked");
    } else if (!summary.ProperlyFormatted) {
        output.Err(FDisplayName + ": no properly formatted checksum lines found");
    } else if (FOptions.Verbosity != TVerbosity::Status) {
        // These tests are independent of each other, so one file can draw several warnings.
        if (summary.Misformatted > 0)
            output.Err("WARNING: " + Plural(summary.Misformatted, "line is", "lines are") +
                       " improperly formatted");
        if (summary.Unreadable > 0)
            output.Err("WARNING: " + Plural(summary.Unreadable, "listed file", "listed files") +
                       " could not be read");
        if (summary.Mismatched > 0)
            output.Err("WARNING: " +
                       Plural(summary.Mismatched, "computed checksum", "computed checksums") +
                       " did NOT match");
        // Missing files print nothing in LinesChecked, so without this message a run that found
        // none of the listed files would end in silence.
        if (FOptions.IgnoreMissing && summary.Verified == 0)
            output.Err(FDisplayName + ": no file was verified");
    }
    FConsole.Print(output);
}

bool TCheckMode::CheckFile(const std::string& sumFile) {
    const bool fromStdin = sumFile == "-";
    FDisplayName = QuoteName(fromStdin ? "standard input" : sumFile);
    // Set before Run, since the callbacks print both texts. Standard input has no name to take an
    // algorithm from.
    FMisformatted =
        MisformattedLine(FOptions, fromStdin ? nullptr : AlgorithmOfChecksumFile(sumFile));
    const TCheckSummary summary =
        TChecksumCheck(FSettings, *this, FConsole.Progress().Reads()).Run(sumFile);
    FConsole.Progress().Clear();
    Summarize(summary);
    // Strict is handed to Passed, so the result can depend on it while the printed messages do
    // not.
    return summary.Passed(FOptions.Strict);
}
