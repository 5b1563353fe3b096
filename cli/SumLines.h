// The text of checksum lines and messages, as coreutils' sha256sum writes and
// reads them: the GNU form "HEX  FILE", the BSD tag form "NAME (FILE) = HEX",
// file-name escaping and the quoting of names in messages. Pure functions, no
// engine and no system calls, so that tests and the fuzz target can drive them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// A file name holding a backslash, a line feed or a carriage return is written
// escaped ("\\", "\n", "\r") on a line that starts with a backslash.
bool NeedsEscape(std::string_view fileName);
std::string EscapeFileName(std::string_view fileName);
// The inverse of EscapeFileName; false for a name that no escaping produces
// (a lone trailing backslash, an unknown escape, a NUL byte).
bool UnescapeFileName(std::string_view escaped, std::string& fileName);

// "HEX  FILE", escaped as a whole when the name needs it.
std::string FormatSumLine(std::string_view hex, std::string_view fileName);
// "NAME (FILE) = HEX", escaped in the same way.
std::string FormatTagLine(std::string_view algorithmName, std::string_view hex,
                          std::string_view fileName);
// "FILE: RESULT" of the check mode; only a name holding a line feed is escaped,
// so that every result stays on one line.
std::string FormatResultLine(std::string_view fileName, std::string_view result);

// The display name of the algorithm a BSD tag names: our own names and those
// that coreutils, RHash, OpenSSL and the BSD tools write, in any letter case.
// Null for a tag we do not know.
const char* AlgorithmNameForTag(std::string_view tag);

// A file name as coreutils quotes it in messages (shell quoting, with $'\n'
// for control characters): a plain name stays as it is.
std::string QuoteName(std::string_view name);

// The checksum as the window compares it: blanks and control characters
// (codes up to 32) removed from both ends.
std::string_view TrimChecksum(std::string_view checksum);
bool IsHexText(std::string_view text);
// Equal hexadecimal texts, without regard to the case of letters.
bool SameHex(std::string_view a, std::string_view b);

enum class TCheckLineKind {
    Ignored,   // a comment or an empty line
    Malformed, // neither form
    Sum,       // a checksum and a file name
};

struct TCheckLine {
    TCheckLineKind Kind = TCheckLineKind::Ignored;
    // The display name from a BSD tag; null on a GNU line, whose algorithm
    // follows from the options or from the checksum's length.
    const char* AlgorithmName = nullptr;
    std::string Hex;
    std::string FileName; // unescaped
};

// Reads the lines of one checksum file. Like coreutils it remembers whether
// the file's GNU lines carry the type mark (" " or "*") between checksum and
// name, or are the "HEX NAME" form of BSD's `md5 -r`, and refuses a mix.
class TCheckLineParser {
public:
    // line without its line feed; one trailing carriage return is dropped.
    TCheckLine Parse(std::string_view line);

private:
    enum class TGnuForm { Unknown, WithTypeMark, Reversed };
    TGnuForm FGnuForm = TGnuForm::Unknown;
};

// Splits a byte stream into lines of at most a given length. A longer line is
// not kept: it is reported as too long once its end arrives, so that a file
// of endless lines needs no more memory than one allowed line.
class TLineSplitter {
public:
    using TLineHandler = std::function<void(std::string_view line, bool tooLong)>;

    explicit TLineSplitter(std::size_t maxLength) : FMaxLength(maxLength) {}

    // Calls onLine for every line that data completes, without its line feed.
    void Feed(std::string_view data, const TLineHandler& onLine);
    // The last line when the stream does not end in a line feed.
    void Finish(const TLineHandler& onLine);

private:
    std::size_t FMaxLength;
    std::string FPending;
    bool FTooLong = false;
    bool FAny = false; // bytes of an unfinished line have arrived
};
