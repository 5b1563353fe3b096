// The table of checksum-file names and the lines of a clear-signed checksum file.
#include "ChecksumFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(ChecksumFileNameTest, FilesBesideADownloadRankStrongestFirstAndTagFilesLast) {
    // In the order of the table; names of equal rank in any order.
    const std::vector<std::pair<std::string, std::string>> ranked = {
        {"x.iso.sha512", "SHA512"},    {"X.ISO.SHA384.txt", "SHA384"},
        {"x.iso.sha256sum", "SHA256"}, {"x.iso.sha1", "SHA1"},
        {"x.iso.md5", "MD5"},          {"x.iso.b3", "BLAKE3"},
        {"SHA512SUMS", "SHA512"},      {"SHA384SUMS", "SHA384"},
        {"sha256sum.txt", "SHA256"},   {"SHA224SUMS", "SHA224"},
        {"SHA1SUMS", "SHA1"},          {"MD5SUMS", "MD5"},
        {"B2SUMS", "BLAKE2b"},         {"CHECKSUM", ""},
    };
    int lastRank = -1;
    for (const auto& [name, algorithm] : ranked) {
        const std::optional<TChecksumFileMatch> match = MatchChecksumFileName(name, "x.iso");
        ASSERT_TRUE(match) << name;
        EXPECT_GT(match->Rank, lastRank) << name;
        lastRank = match->Rank;
        EXPECT_EQ(match->Algorithm == nullptr ? "" : match->Algorithm->Name, algorithm) << name;
    }
    // The same rank for equal names, and for every tag file.
    for (const auto& [one, other] : std::vector<std::pair<std::string, std::string>>{
             {"SHA256SUMS", "SHA256SUM"},
             {"SHA256SUMS", "sha256sums.txt"},
             {"x.iso.sha256", "x.iso.sha256sum"},
             {"CHECKSUM", "Fedora-x-CHECKSUM"},
             {"CHECKSUM", "checksum.7"},
             {"CHECKSUM", "checksums.txt"},
         })
        EXPECT_EQ(MatchChecksumFileName(one, "x.iso")->Rank,
                  MatchChecksumFileName(other, "x.iso")->Rank)
            << one << " " << other;
    // NAME.* only for the download's own name; no unknown names.
    for (const std::string name : {"y.iso.sha256", ".sha256", "x.iso", "x.iso.sha256.asc",
                                   "SHA256SUMS.gpg", "MD2SUMS", "x.iso.whirlpool", "sums"})
        EXPECT_FALSE(MatchChecksumFileName(name, "x.iso")) << name;
    EXPECT_FALSE(MatchChecksumFileName("x.iso.sha256", ""));
}

// Roles: C claim, O outside, A armour.
struct TLinesCase {
    std::string Text;
    std::string Roles;               // one letter per line
    std::vector<std::string> Claims; // the claims' texts
};

const std::string Begin = "-----BEGIN PGP SIGNED MESSAGE-----\n";
const std::string Signature =
    "-----BEGIN PGP SIGNATURE-----\n\niQIzBAEBCAAd\n=a1b2\n-----END PGP SIGNATURE-----\n";

TEST(ChecksumFileLinesTest, OnlyTheFirstSignedBlockHoldsClaims) {
    const std::vector<TLinesCase> cases = {
        {"", "", {}},
        {"a\n\nb", "CCC", {"a", "", "b"}},
        // A Fedora CHECKSUM file.
        {Begin + "Hash: SHA256\n\n# x.iso: 3 bytes\nSHA256 (x.iso) = ab\n" + Signature,
         "AAACCAAAAA",
         {"# x.iso: 3 bytes", "SHA256 (x.iso) = ab"}},
        // Lines planted before and after the block, and a second block.
        {"SHA256 (x.iso) = 11\n" + Begin + "\nab  x\n" + Signature + "cd  x\n" + Begin +
             "\nef  x\n",
         "OAACAAAAAOOOO",
         {"ab  x"}},
        // Dash escapes, several headers, carriage returns and trailing blanks.
        {Begin + "Hash: SHA256\r\nComment: x\n \r\n- -----x\r\n- ab  x\nc-d\n"
                 "-----BEGIN PGP SIGNATURE----- \r\n-----END PGP SIGNATURE-----\t\n",
         "AAAACCCAA",
         {"-----x\r", "ab  x", "c-d"}},
        // A header line of another form; a block cut short.
        {Begin + "ab  x\nHash: MD5\n\ncd  y", "AOAAC", {"cd  y"}},
        // Armour lines must stand alone at the start of their line.
        {" -----BEGIN PGP SIGNED MESSAGE-----\nab  x\n",
         "CC",
         {" -----BEGIN PGP SIGNED MESSAGE-----", "ab  x"}},
    };
    for (const TLinesCase& c : cases) {
        const std::vector<TChecksumFileLine> lines = ChecksumFileLines(c.Text);
        std::string roles;
        std::vector<std::string> claims;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].Number, i + 1) << c.Text;
            roles += "COA"[static_cast<int>(lines[i].Role)];
            if (lines[i].Role == TChecksumLineRole::Claim) claims.emplace_back(lines[i].Text);
        }
        EXPECT_EQ(roles, c.Roles) << c.Text;
        EXPECT_EQ(claims, c.Claims) << c.Text;
    }
}

} // namespace
