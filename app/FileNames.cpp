/*
 * Converts file names between the system's bytes and readable text. Decoding can lose bytes, so
 * the way back may have to search the folder for the entry that reads the same.
 */
#include "FileNames.h"

#include <QFile>
#include <QUrl>

#include <filesystem>

namespace fs = std::filesystem;

QString ReadableFileName(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

std::string SystemFileName(const QString& readable) {
    const std::string encoded = QFile::encodeName(readable).toStdString();
    std::error_code error;
    if (!readable.contains(QChar::ReplacementCharacter) || fs::exists(encoded, error))
        return encoded;
    const fs::path name(encoded);
    const QString readableLeaf = ReadableFileName(name.filename().string());
    std::string found;
    int matches = 0;
    const fs::path folder = name.has_parent_path() ? name.parent_path() : fs::path(".");
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (ReadableFileName(entry->path().filename().string()) != readableLeaf) continue;
        // Built from the name's own parent, so a bare name stays bare although "." was searched.
        found = (name.parent_path() / entry->path().filename()).string();
        ++matches;
    }
    // Two entries that read alike cannot be told apart.
    return matches == 1 ? found : encoded;
}

std::string LocalFileName(const QUrl& url) {
    // The path stays percent-encoded until it is bytes: %FF becomes the byte FF, which a decoded
    // QString could not hold.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8()).toStdString();
}
