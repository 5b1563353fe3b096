// The time-left text at the edges where it rounds, gains a digit or an hour.
#include "DurationText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Runs DurationText over a table of seconds and compares each result with the exact text wanted.
// Googletest calls the one test body once per row, and PrintTo names the seconds of a failing row.
struct TDurationCase {
    double Seconds;
    const char* Text;
};

void PrintTo(const TDurationCase& row, std::ostream* out) {
    *out << row.Seconds << " s";
}

class DurationTextTest : public testing::TestWithParam<TDurationCase> {};

TEST_P(DurationTextTest, RoundsToSecondsAndShowsHoursFromOneHourOn) {
    EXPECT_EQ(DurationText(GetParam().Seconds), GetParam().Text);
}

// Halves round up before the text is split into fields: 3599.49 becomes 3599 and gives 59:59,
// while 3599.5 becomes 3600 and gives 1:00:00, not 60:00.
INSTANTIATE_TEST_SUITE_P(Edges, DurationTextTest,
                         testing::Values(TDurationCase{0, "0:00"}, TDurationCase{0.49, "0:00"},
                                         TDurationCase{0.5, "0:01"}, TDurationCase{59.5, "1:00"},
                                         TDurationCase{599, "9:59"}, TDurationCase{600, "10:00"},
                                         TDurationCase{3599.49, "59:59"},
                                         TDurationCase{3599.5, "1:00:00"},
                                         TDurationCase{3661, "1:01:01"},
                                         TDurationCase{36000, "10:00:00"},
                                         TDurationCase{360000, "100:00:00"}));

} // namespace
