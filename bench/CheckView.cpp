// Checks a checksum file as the checksum-file view does, without its window:
// the view's settings, its worker, and its rows brought up to date as often
// as the view does, so that bench/checkview.sh can time it beside
// `vornsum -c` and `sha256sum -c` on the same files:
//   vorn_checkview SUMFILE
// prints the view's summary and verdict; exits 0 when the check passed.
#include "CheckRows.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_checkview SUMFILE\n");
        return 2;
    }
    TCheckRows rows(argv[1], "");
    TCheckRun run(argv[1], ViewCheckSettings(argv[1], TElsewhere::Refuse));
    FollowToEnd(run, rows, NewsPeriod);
    std::printf("%s\n%s\n", rows.SummaryText().c_str(), rows.Verdict().Text.c_str());
    return rows.Verdict().Passed ? 0 : 1;
}
