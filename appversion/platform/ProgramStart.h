// Starting another program the way a desktop starts one: directly, without a
// shell, in a session of its own, and without waiting for it.
#pragma once

#include <string>
#include <vector>

// Starts program (a full path) with these arguments. Whether it started is not
// reported: a program that cannot be started simply does not run.
void StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments);
