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

// "HEX  FILE", or "HEX *FILE" with the binary type mark, escaped as a whole
// when the name needs it and escape is set (-z writes names as they are).
std::string FormatSumLine(std::string_view hex, std::string_view fileName, char typeMark = ' ',
                          bool escape = true);
// "NAME (FILE) = HEX", escaped in the same way.
std::string FormatTagLine(std::string_view algorithmName, std::string_view hex,
                          std::string_view fileName, bool escape = true);
// "FILE: RESULT" of the check mode; only a name holding a line feed is escaped,
// so that every result stays on one line.
std::string FormatResultLine(std::string_view fileName, std::string_view result);

// A file name as coreutils quotes it in messages in a UTF-8 locale (shell
// quoting, with $'\n' for control characters and $'\377' for bytes that are
// not UTF-8): a plain name stays as it is.
std::string QuoteName(std::string_view name);

// The name with every byte that could steer a terminal replaced by '?': C0
// and C1 control characters, DEL, and bytes that are not UTF-8 (a lone 0x9B
// is the CSI of 8-bit terminals). For labels, such as the progress line's.
std::string TerminalSafeName(std::string_view name);

// A listed name of a file right in the folder it is taken in: no slash, and
// neither "." nor "..". Such a name needs no path parsed to tell where it lies.
bool NamesFileInFolder(std::string_view fileName);

enum class TCheckLineKind {
    Ignored,   // a comment or an empty line
    Malformed, // neither form
    Sum,       // a checksum and a file name
};

struct TCheckLine {
    TCheckLineKind Kind = TCheckLineKind::Ignored;
    // The algorithm name of a BSD tag line as written; empty on a GNU line,
    // whose algorithm follows from the options, the checksum file's name or
    // the checksum's length.
    std::string Tag;
    std::string Hex;
    std::string FileName; // unescaped
};

// Reads the lines of one checksum file. Like coreutils it takes a line for a
// BSD tag line only when it starts with an algorithm name it knows, and it
// remembers whether the file's GNU lines carry the type mark (" " or "*")
// between checksum and name, or are the "HEX NAME" form of BSD's `md5 -r`,
// and refuses a mix.
class TCheckLineParser {
public:
    using TNameCheck = bool (*)(std::string_view name);

    // isAlgorithmName tells the names a tag line may start with.
    explicit TCheckLineParser(TNameCheck isAlgorithmName) : FIsAlgorithmName(isAlgorithmName) {}

    // line without its line feed; one trailing carriage return is dropped.
    TCheckLine Parse(std::string_view line);

private:
    enum class TGnuForm { Unknown, WithTypeMark, Reversed };
    TNameCheck FIsAlgorithmName;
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
