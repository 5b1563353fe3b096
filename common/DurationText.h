// The time left as the window's progress and vornsum's progress line both
// show it; standard C++ only.
#pragma once

#include <string>

// A time span rounded to whole seconds: "m:ss" below an hour, "h:mm:ss" from
// an hour on ("1:39", "2:36:38").
std::string DurationText(double seconds);
