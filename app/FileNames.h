// File names as the system holds them: bytes, which need not be UTF-8. The
// window keeps the name of the chosen file so, and shows its readable form;
// a round trip through a QString would lose the bytes that are no UTF-8.
#pragma once

#include <QString>

#include <string>

class QUrl;

// The name as the path box shows it: UTF-8 decoded, each byte that is no
// UTF-8 shown as U+FFFD.
QString ReadableFileName(const std::string& fileName);

// The bytes of a readable name: its UTF-8 form, or, where that names nothing
// and the name holds U+FFFD, the one entry of its folder that reads so. A
// file dialog hands out names in their readable form only.
std::string SystemFileName(const QString& readable);

// The name of a local file's address (file:///...): the bytes that its
// percent-encoding stands for.
std::string LocalFileName(const QUrl& url);
