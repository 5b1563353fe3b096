// The hash base: buffering, bit counting, the one-shot operations, wiping and
// the file stream's errors. MD5 serves as the concrete class throughout.
#include "EngineHash.h"
#include "TestSupport.h"
#include "hashes/MD4Family.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the hash engine through MD5 and compares digests, internal counters, progress reports,
// released memory and error texts with fixed values. A hash object goes through Init, Calc, Done
// and DigestStr in that order, while the one-shot CalcBinary, CalcStream and CalcFile are called
// on the shared ClassRef and checked against each other. Some of the state is global:
// CalcStreamTest puts StreamChunkSize back after each case, and the wipe test installs and removes
// the release observer that fills Released. The file tests briefly change the working directory or
// the effective user, and restore it before they compare the message.
const TFormat* const Hex = &TFormat_HEX::ClassRef;
// The well-known MD5 test vector for "abc", in upper case because TFormat_HEX writes upper-case
// digits and the comparison is exact.
const std::string Md5OfAbc = "900150983CD24FB0D6963F7D28E17F72";

// MD5 with its protected state opened up and its compressions counted.
class TProbeMD5 : public THash_MD5 {
public:
    using THash::FBufferIndex;
    using THash::FCount;
    // Init does not reset this, so it is the total over the object's whole life.
    int Transforms = 0;

protected:
    void TransformBlock(const std::uint8_t* block) override {
        ++Transforms;
        THash_MD5::TransformBlock(block);
    }
    // Adds the whole run at once. The exact totals in the tests hold only while the inherited
    // version does not go through the virtual TransformBlock, which would count each block twice.
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override {
        Transforms += static_cast<int>(count);
        THash_MD5::TransformBlocks(blocks, count);
    }
};

// Only EEngineError is turned into text; another exception type passes through and fails the test.
// The fixed text for a quiet return makes a missing error show up as a readable mismatch.
std::string EngineErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EEngineError& error) {
        return error.what();
    }
    return "(no error)";
}

// A size of zero or less returns before the check for Init, so neither call throws here, although
// the same call with 3 bytes does in the next test.
TEST(HashBaseTest, CalcWithoutDataDoesNothingEvenBeforeInit) {
    TProbeMD5 hash;
    hash.Calc("abc", 0);
    hash.Calc("abc", -5);
    EXPECT_EQ(hash.FCount[0], 0u);
}

// Done closes the hash again: more data needs a new Init, which also starts a fresh message, as
// the correct digest at the end shows. The digest itself is read after Done.
TEST(HashBaseTest, RefusesDataOutsideInitAndDone) {
    TProbeMD5 hash;
    EXPECT_EQ(EngineErrorOf([&] { hash.Calc("abc", 3); }), "Hash must be initialized");
    EXPECT_EQ(EngineErrorOf([&] { hash.Done(); }), "Hash must be initialized");
    hash.Init();
    hash.Done();
    EXPECT_EQ(EngineErrorOf([&] { hash.Calc("abc", 3); }), "Hash must be initialized");
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    EXPECT_EQ(hash.DigestStr(Hex), Md5OfAbc);
}

// FCount holds the message length in bits as eight 32-bit words, lowest first, so 3 bytes give 24
// in word 0.
TEST(HashBaseTest, CountsBitsIn256BitsWithCarry) {
    TProbeMD5 hash;
    hash.Init();
    hash.Calc("abc", 3);
    EXPECT_EQ(hash.FCount[0], 24u);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(hash.FCount[i], 0u);

    hash.Init();
    // Adding 24 to 0xFFFFFFF0 gives 0x100000008: word 0 keeps 8 and carries 1. Word 1 is full, so
    // it wraps to 0 and passes the carry on to word 2.
    hash.FCount[0] = 0xFFFFFFF0;
    hash.FCount[1] = 0xFFFFFFFF;
    hash.Calc("abc", 3);
    EXPECT_EQ(hash.FCount[0], 8u);
    EXPECT_EQ(hash.FCount[1], 0u);
    EXPECT_EQ(hash.FCount[2], 1u);
}

// With all eight words full, 24 more bits carry out of the top word. Calc must then throw before
// it buffers anything, which the unchanged FBufferIndex shows.
TEST(HashBaseTest, RefusesACountBeyond256Bits) {
    TProbeMD5 hash;
    hash.Init();
    for (std::uint32_t& word : hash.FCount)
        word = 0xFFFFFFFF;
    EXPECT_EQ(EngineErrorOf([&] { hash.Calc("abc", 3); }),
              "Hash function have to many bits processed");
    EXPECT_EQ(hash.FBufferIndex, 0);
}

TEST(HashBaseTest, CompressesWholeBlocksAndBuffersTheRest) {
    const std::string message = PatternMessage(64 * 3 + 10);
    TProbeMD5 hash;
    hash.Init();
    // Exactly one block with an empty buffer is compressed at once and leaves nothing pending.
    hash.Calc(message.data(), 64);
    EXPECT_EQ(hash.Transforms, 1);
    EXPECT_EQ(hash.FBufferIndex, 0);
    hash.Calc(message.data() + 64, 30);
    EXPECT_EQ(hash.Transforms, 1);
    EXPECT_EQ(hash.FBufferIndex, 30);
    // 202 - 94 = 108 bytes are left. The first 34 fill the 30 pending ones up to a block, the next
    // 64 are a block of their own, and the last 10 stay buffered, so the total rises from 1 to 3.
    hash.Calc(message.data() + 94, static_cast<std::int32_t>(message.size() - 94));
    EXPECT_EQ(hash.Transforms, 3);
    EXPECT_EQ(hash.FBufferIndex, 10);
}

// Leaving out the format means no text conversion: 16 raw bytes for MD5. The one-shot CalcBinary
// has the same default, so both ways can be compared directly.
TEST(HashBaseTest, DigestStrWithoutFormatGivesTheRawBytes) {
    THash_MD5 hash;
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    const std::string raw = hash.DigestStr();
    ASSERT_EQ(raw.size(), 16u);
    EXPECT_EQ(TFormat_HEX::ClassRef.Encode(raw), Md5OfAbc);
    EXPECT_EQ(THash_MD5::ClassRef.CalcBinary("abc"), raw);
}

// Records every progress report.
class TProgressLog : public IHashProgress {
public:
    struct TReport {
        std::int64_t Start, End, Position;
        // Lets whole report lists be compared with EXPECT_EQ, so a missing, extra or misplaced
        // report fails as well as a wrong number.
        bool operator==(const TReport&) const = default;
    };
    std::vector<TReport> Reports;
    void ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) override {
        Reports.push_back({start, end, position});
    }
};

class CalcStreamTest : public testing::Test {
protected:
    // StreamChunkSize is global, so a case that changes it would alter the report positions of
    // later ones. TearDown also runs when an ASSERT leaves the test early.
    void TearDown() override { StreamChunkSize = 8192; }
};

// Chunks of 8192 start at 0, 8192 and 16384; the last holds only 20000 - 16384 = 3616 bytes. The
// fourth report comes after it and carries the end position.
TEST_F(CalcStreamTest, ReportsBeforeEachChunkAndOnceAtTheEnd) {
    const std::string message = PatternMessage(20000);
    TempFile file(message);
    TProgressLog progress;
    EXPECT_EQ(THash_MD5::ClassRef.CalcFile(file.Path(), Hex, &progress),
              THash_MD5::ClassRef.CalcBinary(message, Hex));
    const std::vector<TProgressLog::TReport> expected = {
        {0, 20000, 0}, {0, 20000, 8192}, {0, 20000, 16384}, {0, 20000, 20000}};
    EXPECT_EQ(progress.Reports, expected);
}

TEST_F(CalcStreamTest, AnEmptyStreamGivesTheEmptyDigestAndOneFinalReport) {
    TempFile file("");
    TProgressLog progress;
    EXPECT_EQ(THash_MD5::ClassRef.CalcFile(file.Path(), Hex, &progress),
              "D41D8CD98F00B204E9800998ECF8427E");
    const std::vector<TProgressLog::TReport> expected = {{0, 0, 0}};
    EXPECT_EQ(progress.Reports, expected);
}

// 1000 is not a multiple of the 64-byte block and becomes 16 * 64 = 1024. Zero and negative
// settings fall back to 8192. The second report's position equals the size of the first chunk,
// which is how the step is seen.
TEST_F(CalcStreamTest, RoundsTheChunkUpToWholeBlocks) {
    TempFile file(PatternMessage(20000));
    for (auto [setting, step] : {std::pair{1000, 1024}, std::pair{0, 8192}, std::pair{-3, 8192}}) {
        StreamChunkSize = setting;
        TProgressLog progress;
        THash_MD5::ClassRef.CalcFile(file.Path(), Hex, &progress);
        ASSERT_GE(progress.Reports.size(), 3u);
        EXPECT_EQ(progress.Reports[1].Position, step) << "StreamChunkSize " << setting;
    }
    // The last setting was -3, so this holds only because the call writes the default back into
    // the variable itself.
    EXPECT_EQ(StreamChunkSize, 8192);
}

// A negative size overrides the position: the 1234 bytes already skipped are hashed too.
TEST_F(CalcStreamTest, NegativeSizeHashesTheWholeStreamFromItsStart) {
    const std::string message = PatternMessage(5000);
    TempFile file(message);
    TFileStream stream(file.Path());
    stream.SetPosition(1234);
    EXPECT_EQ(THash_MD5::ClassRef.CalcStream(stream, -1, Hex),
              THash_MD5::ClassRef.CalcBinary(message, Hex));
}

// Reports use absolute stream positions, not offsets into the hashed part: start 1000, end 1000 +
// 4000 = 5000.
TEST_F(CalcStreamTest, StartsAtTheStreamsPositionForAGivenSize) {
    const std::string message = PatternMessage(5000);
    TempFile file(message);
    TFileStream stream(file.Path());
    stream.SetPosition(1000);
    TProgressLog progress;
    EXPECT_EQ(THash_MD5::ClassRef.CalcStream(stream, 4000, Hex, &progress),
              THash_MD5::ClassRef.CalcBinary(message.substr(1000), Hex));
    EXPECT_EQ(progress.Reports.front(), (TProgressLog::TReport{1000, 5000, 1000}));
    EXPECT_EQ(progress.Reports.back(), (TProgressLog::TReport{1000, 5000, 5000}));
}

// The file has 100 of the 200 bytes asked for. The final report names the requested end, 200,
// although the data never got there, so a progress display is always closed.
TEST_F(CalcStreamTest, AShortStreamFailsWithTheReadErrorAndStillReportsTheEnd) {
    TempFile file(PatternMessage(100));
    TFileStream stream(file.Path());
    TProgressLog progress;
    EXPECT_THROW(
        {
            try {
                THash_MD5::ClassRef.CalcStream(stream, 200, Hex, &progress);
            } catch (const EReadError& error) {
                EXPECT_STREQ(error.what(), "Stream-Lesefehler");
                // Rethrown so that EXPECT_THROW still sees the exception after its text has been
                // checked.
                throw;
            }
        },
        EReadError);
    EXPECT_EQ(progress.Reports.back(), (TProgressLog::TReport{0, 200, 200}));
}

// An error number adds the system's text after a colon; the short stream above gives the bare
// message.
TEST_F(CalcStreamTest, AReadTheSystemRefusesFailsWithTheReadErrorAndTheReason) {
    EXPECT_STREQ(EReadError(EIO).what(), "Stream-Lesefehler: Input/output error");
}

TEST_F(CalcStreamTest, AFileThatShrinksWhileReadFailsWithTheReadError) {
    TempFile file(PatternMessage(50000));
    TFileStream stream(file.Path());
    // The size must be taken before the file is cut. CalcStream is then asked for 50000 bytes
    // while 10000 remain, and runs into the end partway.
    const std::int64_t size = stream.Size();
    ASSERT_EQ(::truncate(file.Path().c_str(), 10000), 0);
    EXPECT_THROW(THash_MD5::ClassRef.CalcStream(stream, size, Hex), EReadError);
}

// Every release of engine memory, with a copy of the bytes as they were left.
std::vector<std::vector<std::uint8_t>> Released;
// Copies the bytes during the call, since the memory cannot be read once it has been released.
void RecordRelease(const void* memory, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    Released.emplace_back(bytes, bytes + size);
}

// Each hash lives in its own scope so that it is destroyed while the observer is still installed.
// The two cover both moments at which the block buffer goes: with an unfinished object, and at
// Done.
TEST(WipeTest, AReleasedHashLeavesOnlyZerosBehind) {
    Released.clear();
    SetReleaseObserver(&RecordRelease);
    {
        std::unique_ptr<THash> hash = THash_MD5::ClassRef.Create();
        hash->Init();
        hash->Calc("secret message bytes", 20); // left pending in the block buffer
    }
    {
        std::unique_ptr<THash> hash = THash_MD5::ClassRef.Create();
        hash->Init();
        hash->Calc("abc", 3);
        hash->Done(); // the digest stays in the object until it is destroyed
    }
    SetReleaseObserver(nullptr);

    std::vector<std::size_t> sizes;
    for (const auto& memory : Released) {
        sizes.push_back(memory.size());
        // The count of zero bytes equals the size only if no other byte is left.
        EXPECT_EQ(std::count(memory.begin(), memory.end(), 0), static_cast<long>(memory.size()));
    }
    // The first object's block buffer and memory; the second's buffer (at Done) and memory.
    const std::vector<std::size_t> expected = {64, sizeof(THash_MD5), 64, sizeof(THash_MD5)};
    EXPECT_EQ(sizes, expected);
}

// Sizes of zero or less change nothing, and a size of 4 stops short of the fifth byte, which keeps
// its 5.
TEST(WipeTest, WipeHelpersLeaveZerosAndIgnoreEmptySizes) {
    std::uint8_t buffer[5] = {1, 2, 3, 4, 5};
    WipeBuffer(buffer, 0);
    WipeBuffer(buffer, -1);
    EXPECT_EQ(buffer[0], 1);
    WipeBuffer(buffer, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 5),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 5}));

    std::string text = "a long secret that does not fit in the small string buffer";
    WipeString(text);
    EXPECT_TRUE(text.empty());
}

// Source and destination are the same array, so the swaps must work in place. ClassNameTail
// returns what follows the underscore, the whole name if there is none, and an empty string for
// null.
TEST(HelperTest, ByteSwapsAndClassNameTail) {
    EXPECT_EQ(ByteSwap32(0x11223344), 0x44332211u);
    std::uint32_t words[3] = {0x01020304, 0xA0B0C0D0, 0};
    ByteSwap32Array(words, words, 2);
    EXPECT_EQ(words[0], 0x04030201u);
    EXPECT_EQ(words[1], 0xD0C0B0A0u);
    EXPECT_EQ(words[2], 0u);
    std::uint64_t longs[2] = {0x0102030405060708, 0x1112131415161718};
    ByteSwap64Array(longs, longs, 2);
    EXPECT_EQ(longs[0], 0x0807060504030201u);
    EXPECT_EQ(longs[1], 0x1817161514131211u);

    EXPECT_EQ(ClassNameTail("TFormat_HEX"), "HEX");
    EXPECT_EQ(ClassNameTail("THash_Whirlpool1"), "Whirlpool1");
    EXPECT_EQ(ClassNameTail("TEngineObject"), "TEngineObject");
    EXPECT_EQ(ClassNameTail(nullptr), "");
}

TEST(FormatTest, HexEncodesUpperCaseHighNibbleFirst) {
    // The explicit length is needed because the first byte is zero and would otherwise end the
    // literal.
    EXPECT_EQ(TFormat_HEX::ClassRef.Encode(std::string("\x00\xFF\x5A", 3)), "00FF5A");
    EXPECT_EQ(TFormat_HEX::ClassRef.Encode("abc", 0), "");
    EXPECT_EQ(TFormat_HEX::ClassRef.Encode("abc", -1), "");
}

// Digits are taken in pairs, high nibble first, in either case. In "12X34" the mark discards the
// 12 read so far, while in "X12$34" the leading X has already used up that effect.
TEST(FormatTest, HexDecodes) {
    const struct {
        std::string Text, Bytes;
    } cases[] = {
        {"$1f", "\x1F"},
        {"00ff5A", std::string("\x00\xFF\x5A", 3)},
        {"ABC", "\xAB"},                     // a lone last digit is dropped
        {"12X34", "\x34"},                   // the first prefix mark starts afresh
        {"X12$34", std::string("\x12\x34")}, // later marks are ignored
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormat_HEX::ClassRef.Decode(c.Text), c.Bytes) << c.Text;
}

// Lower-case x, space and colon are refused here, though IsValid accepts them. A true result from
// IsValid therefore does not promise that Decode will succeed.
TEST(FormatTest, HexDecodingRefusesAnythingButDigitsAndPrefixMarks) {
    for (const std::string text : {"12 34", "0x12", "12:34", "g0"})
        EXPECT_EQ(EngineErrorOf([&] { TFormat_HEX::ClassRef.Decode(text); }),
                  "Input is not an valid HEX format.")
            << text;
}

TEST(FormatTest, HexCheckAcceptsTheWholeCharTable) {
    EXPECT_TRUE(TFormat_HEX::ClassRef.IsValid("0x1f, [AB]; {cd}\t\r\n-_/\\*+\"':hH$ X"));
    EXPECT_TRUE(TFormat_HEX::ClassRef.IsValid(""));
    EXPECT_FALSE(TFormat_HEX::ClassRef.IsValid("12G4"));
    EXPECT_FALSE(TFormat_HEX::ClassRef.IsValid("1.2"));
}

// An empty input counts as valid but a negative size does not. FormatOrCopy maps null to the
// shared TFormat_Copy object, so the addresses are compared, not the contents.
TEST(FormatTest, CopyIsTheIdentity) {
    const std::string bytes("\x00\x01\xFE", 3);
    EXPECT_EQ(TFormat_Copy::ClassRef.Encode(bytes), bytes);
    EXPECT_EQ(TFormat_Copy::ClassRef.Decode(bytes), bytes);
    EXPECT_TRUE(TFormat_Copy::ClassRef.IsValid(bytes));
    EXPECT_TRUE(TFormat_Copy::ClassRef.IsValid("x", 0));
    EXPECT_FALSE(TFormat_Copy::ClassRef.IsValid("x", -1));
    EXPECT_EQ(&FormatOrCopy(nullptr), &TFormat_Copy::ClassRef);
    EXPECT_EQ(&FormatOrCopy(Hex), Hex);
}

// Only a failed open is caught; a read error would pass through and fail the test.
std::string OpenErrorOf(const std::string& fileName) {
    try {
        THash_MD5::ClassRef.CalcFile(fileName, Hex);
    } catch (const EFOpenError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(FileStreamTest, OpenErrorsNameTheFullPathAndTheReason) {
    TempFile file("data");
    const std::string folder = file.Folder().string();
    EXPECT_EQ(OpenErrorOf(folder + "/missing"),
              "Datei " + folder + "/missing kann nicht geöffnet werden. No such file or directory");
    EXPECT_EQ(OpenErrorOf(folder),
              "Datei " + folder + " kann nicht geöffnet werden. Is a directory");
    // An empty name is not expanded to the working directory, hence the two spaces in a row.
    EXPECT_EQ(OpenErrorOf(""), "Datei  kann nicht geöffnet werden. No such file or directory");

    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain blocking open of a FIFO for reading waits for a writer, and there is none here, so
    // such an open would hang this test.
    EXPECT_EQ(OpenErrorOf(fifo),
              "Datei " + fifo + " kann nicht geöffnet werden. Not a regular file");
    EXPECT_EQ(OpenErrorOf("/dev/null"),
              "Datei /dev/null kann nicht geöffnet werden. Not a regular file");
}

// The name is made absolute and "./sub/.." is removed from it, though this test creates no folder
// sub. The working directory belongs to the whole process, so it is put back before the check.
TEST(FileStreamTest, RelativeNamesAreShownInFull) {
    TempFile file("data");
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(file.Folder());
    const std::string message = OpenErrorOf("./sub/../missing");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(message, "Datei " + file.Folder().string() +
                           "/missing kann nicht geöffnet werden. No such file or directory");
}

// Root opens any file, so a test run as root opens as the user nobody: the
// effective user changes for the guard's lifetime, the saved one stays root.
class TOpenAsOrdinaryUser {
public:
    // The group goes first: once the effective user is no longer root, the process may not switch
    // its group this way.
    TOpenAsOrdinaryUser() {
        if (FWasRoot) FReady = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
    }
    // The order is reversed here, since root's rights must be back before the group can be set.
    ~TOpenAsOrdinaryUser() {
        // The rest of the run must not go on as nobody.
        if (FWasRoot && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
    }
    // A copy would restore root in its own destructor and end the switch while the first guard is
    // still alive.
    TOpenAsOrdinaryUser(const TOpenAsOrdinaryUser&) = delete;
    TOpenAsOrdinaryUser& operator=(const TOpenAsOrdinaryUser&) = delete;

    bool Ready() const { return FReady; }

private:
    static constexpr uid_t Nobody = 65534;
    // Must stay declared before FReady, whose initializer reads it. Without root nothing has to
    // change, and the guard is ready from the start.
    const bool FWasRoot = ::geteuid() == 0;
    bool FReady = !FWasRoot;
};

TEST(FileStreamTest, AnUnreadableFileGivesPermissionDenied) {
    TempFile file("data");
    // Others need search permission on the folder; without it the refusal would come from the
    // folder and not from the file's mode 0.
    ASSERT_EQ(::chmod(file.Folder().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(file.Path().c_str(), 0), 0);
    std::string message;
    {
        // The scope ends before the comparison, so the rest of the test has its original user
        // back.
        TOpenAsOrdinaryUser user;
        ASSERT_TRUE(user.Ready()) << "no ordinary user: " << std::strerror(errno);
        message = OpenErrorOf(file.Path());
    }
    EXPECT_EQ(message, "Datei " + file.Path() + " kann nicht geöffnet werden. Permission denied");
}

} // namespace
