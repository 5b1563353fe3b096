#include "StreamDigests.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// Reading to the end of a stream of known size, one byte more than it holds
// lets the first read see its end. Files of the system's pseudo file systems
// report a size of 0 and still have contents, so the buffer never gets smaller.
constexpr std::int64_t MinToEndChunkSize = 4096;

} // namespace

std::vector<std::string> CalcStreamDigests(std::span<const THashClass* const> classes,
                                           TStream& stream, TStreamReadMode mode,
                                           std::int32_t chunkSize, const TFormat* format,
                                           IHashProgress* progress) {
    if (chunkSize <= 0)
        throw std::invalid_argument("CalcStreamDigests needs a positive chunk size");
    return WithFinalProgressReport(progress, [&](TProgressRange& range) {
        // Declared before the instances, the chunk is wiped after they are destroyed.
        TChunkBuffer chunk;
        std::vector<std::unique_ptr<THash>> hashes;
        for (const THashClass* hashClass : classes) {
            hashes.push_back(hashClass->Create());
            hashes.back()->Init();
        }
        const bool toEnd = mode == TStreamReadMode::ToEnd;
        std::int64_t position = stream.Position();
        const std::int64_t size = stream.Size();
        if (size < 0 && !toEnd) throw EReadError();
        std::int64_t left = std::max<std::int64_t>(size - position, 0); // when the size is known
        std::int64_t bufferSize = chunkSize;
        if (size >= 0)
            bufferSize = std::min(bufferSize, toEnd ? std::max(left + 1, MinToEndChunkSize) : left);
        chunk.Allocate(static_cast<std::size_t>(bufferSize));
        const std::int64_t reportedEnd = size >= 0 ? position + left : -1;
        range = {position, size >= 0 ? reportedEnd : position};

        while (toEnd || left > 0) {
            if (progress != nullptr) progress->ReportProgress(range.Start, reportedEnd, position);
            std::int64_t got;
            if (toEnd) {
                got = stream.Read(chunk.Data(), bufferSize);
                if (got == 0) break;
            } else {
                got = std::min(bufferSize, left);
                stream.ReadBuffer(chunk.Data(), got);
            }
            for (const auto& hash : hashes)
                hash->Calc(chunk.Data(), static_cast<std::int32_t>(got));
            position += got;
            left -= got;
            if (size < 0) range.End = position;
        }

        std::vector<std::string> digests;
        for (const auto& hash : hashes) {
            hash->Done();
            digests.push_back(hash->DigestStr(format));
        }
        return digests;
    });
}
