// Random sequences of the window's events drive the controller through the
// fake view. After every event what the window shows must be true of the file
// on screen, as OpenSSL's digests judge it, and no event may read the file
// more often than its rules allow. A failing sequence is shrunk, one event
// dropped at a time while it still fails, and printed with its seed;
// VORN_MODEL_SEED=N replays that seed alone, VORN_MODEL_RUNS=N runs N seeds
// from there (a longer hunt, or a shorter run).
#include "OpenSslOracle.h"
#include "ControllerSession.h"
#include "FileStream.h"
#include "TextRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sys/stat.h>

namespace {

// The rows of the window's list that OpenSSL computes, and its names for
// them: the only rows a checksum is drawn for.
struct TOracleRow {
    std::string_view Row;
    const char* OpenSsl;
};
constexpr TOracleRow OracleRows[] = {
    {"MD5", "MD5"},       {"SHA1", "SHA1"},     {"RipeMD160", "RIPEMD160"},
    {"SHA256", "SHA256"}, {"SHA384", "SHA384"}, {"SHA512", "SHA512"}};

int RowOf(std::string_view name) {
    const THashAlgorithm* algorithm = FindHashAlgorithm(name);
    return algorithm != nullptr ? WindowListIndex(*algorithm) : -1;
}

// What a sequence chooses from: two files, a missing one and a FIFO.
enum TFileChoice { FileA, FileB, MissingFile, Fifo };
constexpr const char* FileNames[] = {"abc.txt", "b.txt", "missing.iso", "pipe.iso"};
const std::string FileContents[] = {"abc", "The quick brown fox jumps over the lazy dog"};

// The digests of file A or B under every row of the list, OpenSSL's where it
// has the algorithm. The other rows (MD2, the start row, and the legacy rows
// a checksum's length may guess) show only when the controller chooses them;
// the engine's tests hold those against published vectors, and here they
// judge which row and which file the window shows.
std::vector<std::string> DigestsByRow(const std::string& contents) {
    std::vector<std::string> byRow;
    for (const THashAlgorithm& algorithm : HashAlgorithms) {
        const auto oracle =
            std::ranges::find(OracleRows, std::string_view(algorithm.Name), &TOracleRow::Row);
        byRow.push_back(oracle != std::end(OracleRows) ? OpenSslHexDigest(oracle->OpenSsl, contents)
                                                       : HexDigest(*algorithm.Class, contents));
    }
    return byRow;
}

const std::vector<std::string>& DigestsOf(int file) {
    static const std::vector<std::string> digests[2] = {DigestsByRow(FileContents[FileA]),
                                                        DigestsByRow(FileContents[FileB])};
    return digests[file];
}

std::string Wrong(std::string hex) {
    hex[0] = hex[0] == '0' ? '1' : '0';
    return hex;
}

// A checksum as the user types or pastes it, or copies it to the clipboard.
struct TChecksumText {
    std::string Text;
    std::string Hex;         // the checksum in it
    std::string Named;       // the algorithm it names; empty for none
    std::string CutOff = {}; // the digit cut off the end of a checksum; empty for none
};

// A checksum file's line about a file, as the model knows it.
struct TClaim {
    std::string_view Row;
    std::string Hex;
};

// What is put beside file A or B: checksum files in its folder.
enum TPlanted {
    Agreeing,
    Disagreeing,
    RightThenWrong,
    SignedRight,
    SignedWrong,
    OthersOnly,
    NothingBeside,
    PlantedKinds
};
constexpr const char* PlantedNames[] = {"agreeing checksum files",
                                        "disagreeing checksum files",
                                        "SHA256SUMS listing it right, then wrong",
                                        "a clear-signed file, right inside, wrong outside",
                                        "a clear-signed file, wrong inside, right outside",
                                        "a SHA256SUMS listing other files",
                                        "no checksum files"};

enum class TKind {
    Pick,
    TypeDigit,
    Backspace,
    Type,
    Paste,
    Confirm,
    Clear,
    Choose,
    Drop,
    EditPath,
    UndoEdit,
    ConfirmPath,
    Clipboard,
    Plant,
    PasteDuringRead,
};

struct TEvent {
    TKind Kind;
    int Choice = 0; // the row, the file, or what is planted beside file A or B
    TChecksumText Checksum;
};

std::string Describe(const TEvent& event) {
    const std::string text = '"' + event.Checksum.Text + '"';
    const char* file = FileNames[event.Choice % 4];
    switch (event.Kind) {
    case TKind::Pick:
        return std::string("pick ") + HashAlgorithms[event.Choice].Name;
    case TKind::TypeDigit:
        return event.Checksum.Text.empty() ? "type the digit cut off last" : "type " + text;
    case TKind::Backspace:
        return "delete the last character";
    case TKind::Type:
        return "type " + text;
    case TKind::Paste:
        return "paste " + text;
    case TKind::Confirm:
        return "confirm the checksum";
    case TKind::Clear:
        return "clear the checksum box";
    case TKind::Choose:
        return std::string("choose ") + file + " in the dialog";
    case TKind::Drop:
        return std::string("drop ") + file + " onto the window";
    case TKind::EditPath:
        return std::string("edit the path to ") + file;
    case TKind::UndoEdit:
        return "undo the path's edit";
    case TKind::ConfirmPath:
        return "confirm the path";
    case TKind::Clipboard:
        return "copy " + text + " to the clipboard";
    case TKind::Plant:
        return std::string("put ") + PlantedNames[event.Choice / 2] + " beside " +
               FileNames[event.Choice % 2];
    case TKind::PasteDuringRead:
        return "paste " + text + " during the next read";
    }
    return "?";
}

class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : FEngine(seed) {}
    int Below(int count) { return static_cast<int>(FEngine() % static_cast<std::uint64_t>(count)); }
    bool OneIn(int count) { return Below(count) == 0; }

private:
    std::mt19937_64 FEngine;
};

// A checksum of one of the files under a row OpenSSL computes: right, wrong,
// of another length, cut short, as a tag line, a "HEX  NAME" line, after a
// label, or named for an algorithm outside the list.
TChecksumText DrawChecksum(TRandom& random) {
    const TOracleRow& row = OracleRows[random.Below(std::size(OracleRows))];
    const int file = random.Below(2);
    std::string hex = DigestsOf(file)[RowOf(row.Row)];
    if (random.OneIn(3)) hex = Wrong(hex);
    const std::string shown = random.OneIn(2) ? LowerCaseAscii(hex) : hex;
    switch (random.Below(7)) {
    case 0:
        return {shown, hex, ""};
    case 1: {
        const std::string cut = shown.substr(0, shown.size() - 1);
        return {cut, cut, "", shown.substr(cut.size())};
    }
    case 2:
        return {shown + "0", hex + "0", ""};
    case 3: {
        // A tag may name the other row of the same length.
        const TOracleRow& tag = row.Row == "SHA1" && random.OneIn(2)        ? OracleRows[2]
                                : row.Row == "RipeMD160" && random.OneIn(2) ? OracleRows[1]
                                                                            : row;
        return {std::string(tag.OpenSsl) + " (" + FileNames[random.Below(2)] + ") = " + shown, hex,
                std::string(tag.Row)};
    }
    case 4:
        return {shown + "  " + FileNames[random.Below(2)], hex, ""};
    case 5:
        return {LowerCaseAscii(row.OpenSsl) + ":" + shown, hex, std::string(row.Row)};
    default: {
        const std::string sha3 = OpenSslHexDigest("SHA3-256", FileContents[file]);
        return {"SHA3-256 (" + std::string(FileNames[file]) + ") = " + sha3, sha3, "SHA3-256"};
    }
    }
}

std::vector<TEvent> DrawSequence(std::uint64_t seed) {
    TRandom random(seed);
    static const TKind Weighted[] = {
        TKind::Pick,      TKind::Pick,           TKind::Pick,      TKind::TypeDigit,
        TKind::TypeDigit, TKind::Backspace,      TKind::Type,      TKind::Type,
        TKind::Paste,     TKind::Paste,          TKind::Paste,     TKind::Confirm,
        TKind::Confirm,   TKind::Confirm,        TKind::Clear,     TKind::Choose,
        TKind::Choose,    TKind::Choose,         TKind::Drop,      TKind::EditPath,
        TKind::UndoEdit,  TKind::ConfirmPath,    TKind::Clipboard, TKind::Plant,
        TKind::Plant,     TKind::PasteDuringRead};
    std::vector<TEvent> events(1 + random.Below(30));
    for (TEvent& event : events) {
        event.Kind = Weighted[random.Below(std::size(Weighted))];
        switch (event.Kind) {
        case TKind::Pick:
            event.Choice = random.OneIn(2)
                               ? RowOf(OracleRows[random.Below(std::size(OracleRows))].Row)
                               : random.Below(HashAlgorithms.size());
            break;
        case TKind::TypeDigit:
            if (!random.OneIn(3))
                event.Checksum.Text = std::string(1, "0123456789abcdefAF x"[random.Below(20)]);
            break;
        case TKind::Type:
        case TKind::Paste:
        case TKind::PasteDuringRead:
            event.Checksum = DrawChecksum(random);
            break;
        case TKind::Clipboard:
            if (!random.OneIn(4)) event.Checksum = DrawChecksum(random);
            break;
        case TKind::Choose:
        case TKind::Drop:
        case TKind::EditPath:
            event.Choice = random.OneIn(5) ? 2 + random.Below(2) : random.Below(2);
            break;
        case TKind::Plant:
            event.Choice = random.Below(2 * PlantedKinds);
            break;
        default:
            break;
        }
    }
    return events;
}

// One sequence over a session of its own, checked after every event against
// what the model knows.
class TModelRun : public TSession {
public:
    TModelRun() : B(FileContents[FileB], FileNames[FileB]) { ::mkfifo(PathOf(Fifo).c_str(), 0600); }

    // The first failure, with the event after which it showed; empty for none.
    std::string Run(const std::vector<TEvent>& events) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::string failure = Step(events[i]);
            if (!failure.empty())
                return "after event " + std::to_string(i + 1) + " (" + Describe(events[i]) +
                       "): " + failure;
        }
        return {};
    }

private:
    std::string PathOf(int file) const {
        return file == FileA ? Abc.Path() : (B.Folder() / FileNames[file]).string();
    }
    int FileIndexOf(const std::string& path) const {
        for (int file = FileA; file <= Fifo; ++file)
            if (PathOf(file) == path) return file;
        return -1;
    }
    std::string Box() const { return UpperCaseAscii(TrimControl(View.Expected)); }
    bool FileShown() {
        return !TrimControl(View.Path).empty() && !View.PathEdited() && !View.ConfirmedFile.empty();
    }
    // The digests of the file on screen; null for none, a missing file or a FIFO.
    const std::vector<std::string>* ShownDigests() {
        const int file = FileIndexOf(View.ConfirmedFile);
        return FileShown() && (file == FileA || file == FileB) ? &DigestsOf(file) : nullptr;
    }
    // The algorithm a paste or the clipboard named for the checksum in the box.
    bool BoxNamed() const { return !Named.empty() && NamedHex == Box(); }

    // Carries the event out, catching a file's errors as the window's error
    // box does, and checks the window after it.
    std::string Step(const TEvent& event) {
        const std::string boxBefore = Box();
        const int rowBefore = View.Selected;
        const bool pathEditedBefore = View.PathEdited();
        const bool answeredBefore = FileShown() && !View.Computed.empty() &&
                                    View.Computed == boxBefore && !BoxNamed() && Claims.empty();
        const std::size_t readsBefore = Reads.size();
        View.Calls.clear();
        NestedPaste.reset();
        try {
            Apply(event);
        } catch (const EStreamError&) {
        } catch (const std::exception& error) {
            return std::string("the event threw: ") + error.what();
        }
        std::string failure = Track(event, boxBefore, rowBefore);
        if (failure.empty()) failure = CheckVerdict();
        if (!failure.empty()) return failure;

        // A keystroke, an edit of the path and what happens beside the
        // window read nothing; the rest read once, and again after a checksum
        // confirmed during that read.
        const std::size_t reads = Reads.size() - readsBefore;
        const TKind readless[] = {TKind::TypeDigit, TKind::Backspace, TKind::Type,
                                  TKind::Clear,     TKind::EditPath,  TKind::UndoEdit,
                                  TKind::Clipboard, TKind::Plant,     TKind::PasteDuringRead};
        const std::size_t allowed = std::ranges::count(readless, event.Kind) > 0 ? 0
                                    : NestedPaste                                ? 2
                                                                                 : 1;
        if (reads > allowed)
            return std::to_string(reads) + " reads, where " + std::to_string(allowed) +
                   " are allowed";
        // A checksum pasted during the pick's read is settled after it, and
        // a named one selects its row.
        if (event.Kind == TKind::Pick && !pathEditedBefore && !NestedPaste &&
            View.Selected != event.Choice)
            return "the program changed the row the user picked";
        if (event.Kind == TKind::Confirm && answeredBefore &&
            (reads > 0 || View.Selected != rowBefore))
            return "the digest on screen answered the checksum, yet confirming it read or switched "
                   "rows";
        return {};
    }

    void Apply(const TEvent& event) {
        const std::string& text = event.Checksum.Text;
        switch (event.Kind) {
        case TKind::Pick:
            PickAlgorithm(event.Choice);
            break;
        case TKind::TypeDigit:
            View.Type(View.Expected + (text.empty() ? CutOff : text));
            break;
        case TKind::Backspace:
            if (!View.Expected.empty())
                View.Type(View.Expected.substr(0, View.Expected.size() - 1));
            break;
        case TKind::Type:
            View.Type(text);
            if (!event.Checksum.CutOff.empty()) CutOff = event.Checksum.CutOff;
            break;
        case TKind::Paste:
            View.Paste(text);
            break;
        case TKind::Confirm:
            Controller.Edit3Confirm();
            break;
        case TKind::Clear:
            View.Type("");
            break;
        case TKind::Choose:
            ChooseFile(PathOf(event.Choice));
            break;
        case TKind::Drop:
            Controller.OpenFile(PathOf(event.Choice));
            break;
        case TKind::EditPath:
            View.Path = PathOf(event.Choice);
            if (!View.PathEdited()) View.Path += ".old";
            Controller.Edit1Change();
            break;
        case TKind::UndoEdit:
            View.Path = View.ShownPath;
            Controller.Edit1Change();
            break;
        case TKind::ConfirmPath:
            Controller.Edit1Confirm();
            break;
        case TKind::Clipboard:
            View.Clipboard = text;
            ClipboardChecksum = event.Checksum;
            break;
        case TKind::Plant:
            Plant(event.Choice % 2, static_cast<TPlanted>(event.Choice / 2));
            break;
        case TKind::PasteDuringRead:
            InterruptedRead = Reads.size() + 1;
            DuringRead = [this, checksum = event.Checksum] {
                NestedPaste = checksum;
                BoxBeforeNestedPaste = Box();
                View.Paste(checksum.Text);
            };
            break;
        }
    }

    void Plant(int file, TPlanted planted) {
        const std::filesystem::path folder = std::filesystem::path(PathOf(file)).parent_path();
        const std::string name = FileNames[file];
        const std::vector<std::string>& digests = DigestsOf(file);
        const std::string sha256 = digests[RowOf("SHA256")];
        const std::string sha1 = digests[RowOf("SHA1")];
        const std::string md5 = digests[RowOf("MD5")];
        for (const char* old : {"SHA256SUMS", "CHECKSUM"})
            std::filesystem::remove(folder / old);
        std::filesystem::remove(folder / (name + ".md5"));
        auto write = [&](const std::string& checksumFile, const std::string& contents) {
            std::ofstream(folder / checksumFile) << contents;
        };
        auto clearSigned = [&](const std::string& inside, const std::string& outside) {
            write("CHECKSUM", "SHA1 (" + name + ") = " + outside +
                                  "\n-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nSHA1 (" +
                                  name + ") = " + inside +
                                  "\n-----BEGIN PGP SIGNATURE-----\nxyz\n-----END PGP "
                                  "SIGNATURE-----\nSHA1 (" +
                                  name + ") = " + outside + "\n");
        };
        std::vector<TClaim>& claims = Planted[file];
        switch (planted) {
        case Agreeing:
        case Disagreeing: {
            const std::string listed = planted == Agreeing ? sha256 : Wrong(sha256);
            write("SHA256SUMS", LowerCaseAscii(listed) + "  " + name + "\n");
            write(name + ".md5", md5 + "  " + name + "\n");
            claims = {{"SHA256", listed}, {"MD5", md5}};
            break;
        }
        case RightThenWrong:
            write("SHA256SUMS", sha256 + "  " + name + "\n" + Wrong(sha256) + "  " + name + "\n");
            claims = {{"SHA256", sha256}, {"SHA256", Wrong(sha256)}};
            break;
        case SignedRight:
            clearSigned(sha1, Wrong(sha1));
            claims = {{"SHA1", sha1}};
            break;
        case SignedWrong:
            clearSigned(Wrong(sha1), sha1);
            claims = {{"SHA1", Wrong(sha1)}};
            break;
        case OthersOnly:
            write("SHA256SUMS", sha256 + "  other.iso\n");
            claims.clear();
            break;
        default:
            claims.clear();
            break;
        }
    }

    // Follows where the checksum in the box came from; the box may hold only
    // what the event put there.
    std::string Track(const TEvent& event, const std::string& boxBefore, int rowBefore) {
        switch (event.Kind) {
        case TKind::TypeDigit:
        case TKind::Backspace:
        case TKind::Type:
        case TKind::Clear:
            // The user's box now; a name stays with its checksum while the box holds it.
            if (Box() != boxBefore || event.Kind != TKind::Backspace) {
                Claims.clear();
                ProgramFilled = false;
            }
            break;
        case TKind::Paste:
            if (std::string failure =
                    TrackPaste(event.Checksum, NestedPaste ? BoxBeforeNestedPaste : Box());
                !failure.empty())
                return failure;
            break;
        default:
            break;
        }
        const bool chosen = std::ranges::any_of(
            View.Calls, [](const std::string& call) { return call.starts_with("SetPathText "); });
        if (chosen) {
            // A checksum the program filled in belongs to the file it came with.
            const std::string filled = NestedPaste ? BoxBeforeNestedPaste : Box();
            if (boxBefore.empty() || ProgramFilled) {
                const int file = FileIndexOf(View.ConfirmedFile);
                Claims = file == FileA || file == FileB ? Planted[file] : std::vector<TClaim>{};
                Named.clear();
                ProgramFilled = !filled.empty();
                if (!Claims.empty()) {
                    const auto boxClaim = std::ranges::find(Claims, filled, &TClaim::Hex);
                    if (boxClaim == Claims.end())
                        return "the box holds \"" + filled +
                               "\", no claim of the checksum files beside the file";
                } else if (ProgramFilled) {
                    Named = ClipboardChecksum.Named;
                    NamedHex = UpperCaseAscii(ClipboardChecksum.Hex);
                }
            }
        }
        if (NestedPaste)
            if (std::string failure = TrackPaste(*NestedPaste, Box()); !failure.empty())
                return failure;
        if (event.Kind == TKind::Pick)
            UsersRow = View.Selected == event.Choice;
        else if (View.Selected != rowBefore)
            UsersRow = false;
        return {};
    }

    std::string TrackPaste(const TChecksumText& pasted, const std::string& box) {
        Named = pasted.Named;
        NamedHex = UpperCaseAscii(pasted.Hex);
        Claims.clear();
        ProgramFilled = false;
        if (box != NamedHex)
            return "pasting \"" + pasted.Text + "\" put \"" + box + "\" in the box";
        return {};
    }

    // The computed box, the check and the cross tell the truth about the file on screen.
    std::string CheckVerdict() {
        const std::vector<std::string>* digests = ShownDigests();
        const int row = View.Selected;
        const std::string truth = digests != nullptr && row >= 0 ? (*digests)[row] : "";
        const std::string box = Box();
        if (!View.Computed.empty() && View.Computed != truth)
            return "the computed box shows " + View.Computed +
                   ", not the selected row's digest of the file on screen";
        auto disagrees = [&](const TClaim& claim) {
            return (*digests)[RowOf(claim.Row)] != claim.Hex;
        };
        if (View.Indicator == 0) {
            if (truth.empty() || truth != box)
                return "a green check, but the file on screen does not have the checksum under "
                       "the row on screen";
            if (BoxNamed() && Named != HashAlgorithms[row].Name)
                return "a green check on another row than the checksum's named " + Named;
            if (std::ranges::any_of(Claims, disagrees))
                return "a green check, but a checksum file beside the file disagrees with it";
            if (!Claims.empty() && std::ranges::none_of(Claims, [&](const TClaim& claim) {
                    return claim.Hex == box && claim.Row == HashAlgorithms[row].Name;
                }))
                return "a green check on a row that no checksum file names";
        }
        if (View.Indicator == 1) {
            if (truth.empty() || View.Computed.empty())
                return "a red cross beside no digest of the file on screen";
            bool justified = false;
            if (!IsCompleteChecksum(box))
                justified = truth != box; // text that is no checksum, compared as typed
            else if (!Claims.empty())
                justified = std::ranges::any_of(Claims, disagrees);
            else if (BoxNamed())
                justified = RowOf(Named) >= 0 && (*digests)[RowOf(Named)] != box;
            else
                // A pick compares; a row the program chose stands for every
                // candidate of the checksum's length.
                justified =
                    truth != box &&
                    (UsersRow || std::ranges::none_of(
                                     CandidateAlgorithms(box.size(), TCatalogScope::WindowList),
                                     [&](const THashAlgorithm* candidate) {
                                         return (*digests)[WindowListIndex(*candidate)] == box;
                                     }));
            if (!justified) return "a red cross, but the file has the checksum under its rules";
        }
        if (truth == box && View.Computed == truth && !truth.empty() && !BoxNamed() &&
            Claims.empty() && View.Indicator != 0)
            return "the digest on screen equals the checksum nobody named, and no green check "
                   "shows";
        return {};
    }

    TempFile B;
    std::vector<TClaim> Planted[2];
    TChecksumText ClipboardChecksum;
    std::string CutOff = "0";
    std::optional<TChecksumText> NestedPaste; // pasted during a read of this event
    std::string BoxBeforeNestedPaste;
    // Where the checksum in the box came from: the algorithm a paste or the
    // clipboard named for NamedHex, and the claims of the checksum files that
    // filled it.
    std::string Named, NamedHex;
    std::vector<TClaim> Claims;
    bool ProgramFilled = false;
    bool UsersRow = false;
};

std::vector<TEvent> Shrink(std::vector<TEvent> events) {
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (std::size_t i = 0; i < events.size();) {
            std::vector<TEvent> fewer = events;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            if (!TModelRun().Run(fewer).empty()) {
                events = std::move(fewer);
                dropped = true;
            } else {
                ++i;
            }
        }
    }
    return events;
}

TEST(ControllerModelTest, RandomEventSequencesKeepTheWindowTruthful) {
    std::uint64_t first = 1;
    std::uint64_t count = UnderSanitizer ? 300 : 3000;
    if (const char* replay = std::getenv("VORN_MODEL_SEED")) {
        first = std::strtoull(replay, nullptr, 10);
        count = 1;
    }
    if (const char* runs = std::getenv("VORN_MODEL_RUNS")) count = std::strtoull(runs, nullptr, 10);
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        const std::vector<TEvent> events = DrawSequence(seed);
        if (TModelRun().Run(events).empty()) continue;
        const std::vector<TEvent> shrunk = Shrink(events);
        std::string steps;
        for (const TEvent& event : shrunk)
            steps += "\n  " + Describe(event);
        ADD_FAILURE() << "seed " << seed << ", " << TModelRun().Run(shrunk)
                      << "\nshrunk sequence:" << steps << "\nreplay: VORN_MODEL_SEED=" << seed;
        return;
    }
}

} // namespace
