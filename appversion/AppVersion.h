// The window title, built from the version resource of the program file that
// runs, and the maker link behind the logo.
#pragma once

#include <string>

#if !defined(VORN_PRODUCT_TITLE) || !defined(VORN_AUTHOR_NAME)
#error "VORN_PRODUCT_TITLE and VORN_AUTHOR_NAME are set by the build"
#endif

// The product's name and its maker, as the version resource also carries them.
inline constexpr const char* ProductTitle = VORN_PRODUCT_TITLE;
inline constexpr const char* AuthorName = VORN_AUTHOR_NAME;
// The maker's backup product, named in the logo's tooltip.
inline constexpr const char* MakerProductName = "Kestrel Backup";
// The start page of the maker's web site; set by the build (VORN_MAKER_WEB_ADDRESS).
extern const char* const MakerWebAddress;

struct TAppVersionInfo {
    std::string sVersion1;       // the product version without its last part
    std::string sCopyFromTo;     // "LegalCopyright"; not displayed
    std::string sBuild;          // the last part of the product version
    std::string sCaptionStorage; // not filled
};

// Filled by BuildTitle.
extern TAppVersionInfo AppVersionInfo;

// One value of the version resource of fileName: a string value by name, or the
// pseudo key "ProductBuild". "ProductVersion" gives the version without its last
// part. Empty when the file, its resource or the value is missing.
std::string GetVersionValue(const std::string& fileName, const std::string& key);

// The full name of the running program file.
std::string RunningProgramFile();

// The window title from the version resource of programFile.
std::string BuildTitle(bool withAuthor, bool withProductTitle,
                       const std::string& programFile = RunningProgramFile());

// The full path of the program that opens ".htm" files, or empty.
std::string FindBrowser();
