// vornsum: the verifier's hash engine on the command line, with the
// conventions of coreutils' sha256sum and of RHash.
#include "Options.h"
#include "Vornsum.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

// Prints one long literal, pasted together from adjacent strings, so each piece must carry its own
// line feed. The text states rules that are kept elsewhere and has to change with them: the exit
// statuses are ExitSuccess, ExitFailure and ExitUsage, and the trimming promised for --expect is
// done in TVornsum::Expect.
void PrintUsage() {
    // The text is itself the format string and no arguments follow, so a percent sign added to it,
    // or to the product title, would have to be written doubled.
    std::printf("Usage: vornsum [-a NAME[,NAME...]] [OPTION]... [FILE]...\n"
                "  or:  vornsum --all [OPTION]... [FILE]...\n"
                "  or:  vornsum -c [OPTION]... [SUMFILE]...\n"
                "  or:  vornsum -a NAME --expect CHECKSUM [FILE]\n"
                "  or:  vornsum --identify CHECKSUM [--all] [FILE]\n"
                "  or:  vornsum --list\n"
                "Print or check checksums with the hash algorithms of the " VORN_PRODUCT_TITLE ".\n"
                "With no FILE, or when FILE is -, read standard input. With no -a, hash with\n"
                "SHA256.\n"
                "\n"
                "  -a, --algorithm=NAME[,NAME...]  the algorithms to use, in any letter case:\n"
                "                          ours, or those of coreutils, OpenSSL and RHash\n"
                "                          (see --list); several are computed in one read;\n"
                "                          SHA256 when none is given\n"
                "      --all               use every algorithm; with --identify, every one\n"
                "                          of CHECKSUM's length\n"
                "  -b, --binary            print 'HEX *FILE' (the bytes read are the same)\n"
                "  -t, --text              print 'HEX  FILE' (the default)\n"
                "      --tag               print 'NAME (FILE) = HEX' lines (BSD style);\n"
                "                          several algorithms are always printed so\n"
                "  -z, --zero              end each output line with NUL, not newline,\n"
                "                          and disable file name escaping\n"
                "      --upper             print checksums in upper case\n"
                "  -j, --jobs=N            hash up to N files at once (default: the number of\n"
                "                          processors); output keeps the order of the files;\n"
                "                          one stream under two names (-, /dev/stdin) is\n"
                "                          read by one job at a time, in their order\n"
                "\n"
                "Checking:\n"
                "  -c, --check             read checksums from the SUMFILEs and check them\n"
                "      --ignore-missing    don't fail or report status for missing files\n"
                "      --quiet             don't print OK for each successfully verified file\n"
                "      --status            don't output anything, status code shows success\n"
                "      --strict            exit non-zero for improperly formatted checksum lines\n"
                "  -w, --warn              warn about improperly formatted checksum lines\n"
                "      --require-signature  check no line of a SUMFILE without a good\n"
                "                          signature by a trusted key\n"
                "      --keyring=FILE      trust the OpenPGP keys in FILE for this run\n"
                "                          (repeatable)\n"
                "\n"
                "One file:\n"
                "      --expect=CHECKSUM   compare FILE's checksum under the one algorithm of -a\n"
                "                          with CHECKSUM and print 'FILE: OK' or 'FILE: FAILED'\n"
                "      --identify=CHECKSUM  name the algorithms that give CHECKSUM for FILE:\n"
                "                          those of -a; else those publishers use (MD5, SHA-1,\n"
                "                          SHA-2, SHA-3, BLAKE2, BLAKE3), or every algorithm\n"
                "                          of CHECKSUM's length where none of them has it;\n"
                "                          with --all, every algorithm of that length\n"
                "\n"
                "      --list              list the algorithms, their sizes and other names\n"
                "  -h, --help              display this help and exit\n"
                "      --version           output version information and exit\n"
                "\n"
                "Checksums are printed in lower case; compared, letter case does not matter,\n"
                "and --expect ignores blanks and control characters around CHECKSUM.\n"
                "\n"
                "A SUMFILE line is 'HEX  FILE', 'HEX *FILE' or 'NAME (FILE) = HEX'. In the\n"
                "last form NAME chooses the algorithm. In the others the algorithm is that of\n"
                "-a; else the one the SUMFILE's name names (SHA256SUMS, sha512sums.txt,\n"
                "x.iso.md5, B2SUMS, ...; BLAKE2b of the line's length in B2SUMS, as b2sum\n"
                "-l writes them); else the algorithms publishers use that give the line's\n"
                "length, or every algorithm of that length where none of them does, and\n"
                "'FILE: OK (NAME)' names the one that matched. Each listed file is read\n"
                "once. A FAILED line whose algorithm was guessed is followed, on standard\n"
                "error, by the legacy algorithms that also give its length (MD4, RipeMD,\n"
                "...): name one with -a, or in a tag line, to check under it. With -a, a\n"
                "line that names another algorithm is improperly formatted; without it, so\n"
                "is one of another algorithm in a SUMFILE named for one (SHA256SUMS).\n"
                "\n"
                "In a SUMFILE that holds a clear-signed block (-----BEGIN PGP SIGNED\n"
                "MESSAGE-----), only the lines of the signed text are checked: the armour\n"
                "and the signature are skipped, and a checksum line around the block is\n"
                "improperly formatted.\n"
                "\n"
                "A SUMFILE's OpenPGP signature is checked with gpgv, offline, when the file\n"
                "is clear-signed or SUMFILE.sign, .gpg, .asc or .sig lies beside it; the\n"
                "outcome is reported on standard error (not with --status). A signature\n"
                "counts only when it is good and its key is a publisher's pinned release key\n"
                "(Debian, Ubuntu, Linux Mint, Kali, openSUSE, Arch Linux, Tails), a key in\n"
                "~/.local/share/vorn-checksum-verifier/keys, or one given with --keyring.\n"
                "A bad signature (the file changed after it was signed) fails the SUMFILE\n"
                "and none of its lines is checked. Of a clear-signed SUMFILE with a good\n"
                "signature, only the text gpgv verified is read.\n"
                "\n"
                "A file name holding a backslash or a line break is written escaped, on a\n"
                "line that starts with a backslash, as coreutils does.\n"
                "\n"
                "Exit status: 0 when every file was read and, when checking, matched;\n"
                "1 when not; 2 for a usage error.\n");
}

// The title and the author name are pasted into the format at compile time and must be string
// literals; the version is passed as an argument, so its characters are not read as format
// directives.
void PrintVersion() {
    std::printf("vornsum (" VORN_PRODUCT_TITLE ") %s\nWritten by " VORN_AUTHOR_NAME ".\n",
                VORN_VERSION);
}

// Writes a table with one row for each algorithm of the full catalog, then the notes that explain
// it. The widths 14, 7, 7 and 10 appear both in the heading and in the row format, and the columns
// line up only while the two agree.
void PrintList() {
    std::printf("%-14s%7s%7s  %-10s%s\n", "Algorithm", "Digest", "Block", "Path", "Also accepted");
    for (const THashAlgorithm* row : CatalogRows(TCatalogScope::All)) {
        // names is a local of its own because the span below only points into it; a temporary
        // vector there could be gone before the loop has read it.
        const std::vector<std::string_view> names = AlgorithmNames(*row);
        std::string aliases;
        // The first name is skipped, as the row already shows the algorithm under its own name.
        // subspan(1) needs at least one element, so AlgorithmNames must not return an empty list.
        // The separator is added only once aliases holds something: two aliases A and B become "A,
        // B", with no comma at either end.
        for (const std::string_view name : std::span(names).subspan(1))
            aliases.append(aliases.empty() ? "" : ", ").append(name);
        // The star takes the width of the path column from an argument: 10 when aliases follow, 0
        // when none do, so that a row without aliases does not end in padding. The sizes are cast
        // to int because printf does not convert its arguments, and both %d and the star read an
        // int.
        std::printf("%-14s%7d%7d  %-*s%s\n", row->Name, static_cast<int>(row->Class->DigestSize),
                    static_cast<int>(row->Class->BlockSize), aliases.empty() ? 0 : 10,
                    row->Class->CpuPath(), aliases.c_str());
    }
    std::printf("Sizes in bytes. Names are accepted in any letter case. Path is the code that\n"
                "computes the algorithm on this processor (VORN_CPU_LEVEL=portable: the\n"
                "plain C++ one everywhere).\n"
                "Whirlpool is the first version of 2000, as in the window's list. The\n"
                "WHIRLPOOL of RHash and OpenSSL is the final version of 2003, Whirlpool2003\n"
                "here; a WHIRLPOOL tag line is checked under both. BLAKE2b-8, BLAKE2b-16,\n"
                "..., BLAKE2b-512 are BLAKE2b of every length that b2sum -l takes.\n");
}

} // namespace

// Goes through three stages: parse the options, do the one thing they ask for, then make sure that
// the output got out. A usage error leaves before the second stage with its own status, so a
// script can tell a wrong command line (2) from a file that failed (1).
int main(int argc, char** argv) {
    // Declared outside the try, since the options are needed after parsing has succeeded.
    TOptions options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const TUsageError& error) {
        std::fprintf(stderr, "vornsum: %s\nTry 'vornsum --help' for more information.\n",
                     error.Message.c_str());
        // Nothing has been written to standard output yet, so the check of the output at the end
        // can be skipped.
        return ExitUsage;
    }
    int status = ExitSuccess;
    // The order decides when several of these flags are set: Help comes before Version, and
    // Version before List. None of the three constructs a TVornsum or fits the job limits, and
    // they keep ExitSuccess unless the output cannot be written.
    if (options.Help) {
        PrintUsage();
    } else if (options.Version) {
        PrintVersion();
    } else if (options.List) {
        PrintList();
    } else {
        try {
            // The three calls adjust the options in place, each seeing what the one before it
            // left. They must come before the move below: TVornsum keeps its own options, so a
            // later change to this object would not reach it.
            FitJobsToOpenFileLimit(options);
            FitJobsToSharedInputs(options);
            FitToAddressSpaceLimit(options);
            // Takes the options over; they must not be read here afterwards. The object lives only
            // to the end of this block, so it is destroyed before standard output is flushed and
            // tested.
            TVornsum vornsum(std::move(options));
            status = vornsum.Run();
        } catch (const std::exception& error) {
            // Catches what is not tied to a single file being hashed: Hash, Expect and Identify
            // turn the read errors of a file into lines of their own and return a status. An
            // exception that arrives here ends the run, with the program's name in front of the
            // message instead of a file's.
            std::fprintf(stderr, "vornsum: %s\n", error.what());
            status = ExitFailure;
        }
    }
    // Output that never arrived is a failure, not a success (a full disk, a closed pipe).
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Both tests are needed. Output may sit in the buffer until the flush, so a short result
        // sent to a full disk shows its error only there; ferror remembers a write that failed
        // earlier, after which the flush itself may succeed. This also covers the help, the
        // version and the list.
        std::fprintf(stderr, "vornsum: write error: %s\n", std::strerror(errno));
        // Replaces even a successful status: a file whose checksum matched still gives 1 when the
        // line saying so was lost.
        status = ExitFailure;
    }
    return status;
}
