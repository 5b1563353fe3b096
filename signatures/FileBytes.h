// Writing the small files of signature checks: the user's keys. They are
// read with ReadSmallFile (FileStream.h).
#pragma once

#include "FileStream.h"

#include <string>
#include <string_view>

// Writes bytes to a new file at path (mode 0600, never through a symbolic
// link, never over an existing file). Throws std::runtime_error with the reason.
void WriteNewFile(const std::string& path, std::string_view bytes);
