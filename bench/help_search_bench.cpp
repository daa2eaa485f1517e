// F_LOCATE over a help file of 1 MB: the topics of the shipped help file
// repeated, with one more topic at the very end. A search from the top for
// that topic reads the whole file; a search for a key that is not there does
// the same and seeks back.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "native/files.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t FILE_SIZE = 1 << 20;
constexpr const char* LAST_TOPIC = "~BENCH LAST TOPIC";

// Builds the file once; its path.
const std::string& help_file() {
    static const std::string path = [] {
        std::ifstream in(fs::path(QBT610_SOURCE_DIR) / "data" / "QBT610.HLP", std::ios::binary);
        const std::string topics((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string last = std::string(LAST_TOPIC) + "\r\nThe end.\r\n";
        std::string text;
        while (!topics.empty() && text.size() + topics.size() + last.size() <= FILE_SIZE) text += topics;
        text.append(FILE_SIZE - last.size() - text.size(), ' ');
        text += last;
        std::string p = (fs::temp_directory_path() / "qbt610-help-bench-XXXXXX").string();
        const int fd = ::mkstemp(p.data());
        std::ofstream(p, std::ios::binary) << text;
        ::close(fd);
        return p;
    }();
    return path;
}

void search(benchmark::State& state, const char* key, bool expect_found) {
    native::Files files;
    const std::int16_t h = files.F_OPEN(help_file(), 0);
    if (h < 0) return state.SkipWithError("cannot open the help file");
    std::int32_t at = 0;
    for (auto _ : state) {
        files.F_TOP(h);
        at = files.F_LOCATE(h, key);
        benchmark::DoNotOptimize(at);
    }
    files.F_CLOSE(h);
    if ((at >= 0) != expect_found) return state.SkipWithError("unexpected search result");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
    state.counters["offset"] = at;
}

void BM_LocateLastTopic(benchmark::State& state) { search(state, LAST_TOPIC, true); }
void BM_LocateMissingTopic(benchmark::State& state) { search(state, "~NO SUCH TOPIC", false); }

BENCHMARK(BM_LocateLastTopic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateMissingTopic)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove(help_file());
    return 0;
}
