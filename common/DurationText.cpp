/*
 * Turns seconds into clock text, adding 0.5 before the cast cuts off, so 99.4 becomes 1:39 and
 * 3599.5 becomes 1:00:00.
 */
#include "DurationText.h"

#include <cstdio>

std::string DurationText(double seconds) {
    const auto total = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}
