// The program that the desktop opens a file with, found as the freedesktop.org
// specifications describe: the file's type from the glob patterns of the shared
// MIME database, the application for that type from the mimeapps.list files
// (defaults first, then added associations and mimeinfo.cache, less removed
// ones), and the program named in that application's desktop entry.
#pragma once

#include <string>

// The full path of that program, or empty when there is none.
std::string FindAssociatedProgram(const std::string& fileName);
