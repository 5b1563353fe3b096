// Throughput of every built hash class and of the peer libraries that compute
// the same digests. Names: "Bulk/<algorithm>/<library>" over a 1 MiB buffer
// and "Short/<algorithm>/<library>" for a 64-byte message; our own code runs
// as library "Vorn".
#include "HashCatalog.h"
#include "Peers.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t BulkSize = 1 << 20;
constexpr std::size_t ShortSize = 64;

const std::vector<std::uint8_t>& Message() {
    static const std::vector<std::uint8_t> message = [] {
        std::vector<std::uint8_t> bytes(BulkSize);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
        return bytes;
    }();
    return message;
}

void Register(const std::string& algorithm, const std::string& library, TPeerHash hash) {
    for (auto [kind, size] : {std::pair{"Bulk", BulkSize}, std::pair{"Short", ShortSize}}) {
        benchmark::RegisterBenchmark((std::string(kind) + "/" + algorithm + "/" + library).c_str(),
                                     [hash, size = size](benchmark::State& state) {
                                         const std::uint8_t* data = Message().data();
                                         for (auto _ : state) {
                                             hash(data, size);
                                             benchmark::ClobberMemory();
                                         }
                                         state.SetBytesProcessed(
                                             static_cast<std::int64_t>(state.iterations() * size));
                                     });
    }
}

void RegisterOurClass(const THashAlgorithm& algorithm) {
    // One instance for all messages, as a caller hashing many messages would
    // keep it (and as the Botan and Nettle peers keep their contexts).
    std::shared_ptr<THash> hash = algorithm.Class->Create();
    Register(algorithm.Name, "Vorn", [hash](const std::uint8_t* data, std::size_t size) {
        hash->Init();
        hash->Calc(data, static_cast<std::int32_t>(size));
        hash->Done();
        benchmark::DoNotOptimize(hash->Digest()[0]);
    });
}

void RegisterOurClasses() {
    for (const THashAlgorithm& algorithm : HashAlgorithms)
        RegisterOurClass(algorithm);
    for (const THashAlgorithm& algorithm : ModernHashAlgorithms)
        RegisterOurClass(algorithm);
}

} // namespace

void RegisterPeer(const char* algorithm, const char* library, TPeerHash hash) {
    Register(algorithm, library, std::move(hash));
}

int main(int argc, char** argv) {
    RegisterOurClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The registered peers hold Botan objects whose pool is gone by the time
    // static destructors run; skip them.
    std::fflush(stdout);
    std::_Exit(0);
}
