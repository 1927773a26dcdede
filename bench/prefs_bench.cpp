// Cost of one preference write and read on a real file (WAL, synchronous=NORMAL): every
// Set is its own committed transaction, so this is the price game code pays per call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/platform/Prefs.h"
#include "tests/support/TempDir.h"

namespace {

const std::string& BoardText() {
    static const std::string text = [] {
        std::string t(6 * 1024, ' ');
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>('0' + i * 7 % 10);
        return t;
    }();
    return text;
}

class PrefsFile : public benchmark::Fixture {
  public:
    void SetUp(benchmark::State& state) override {
        dir_ = std::make_unique<testing_support::TempDir>();
        if (!engine::Prefs::Open(*dir_ / "prefs.sqlite").ok()) state.SkipWithError("open failed");
        engine::Prefs::SetString("Board", BoardText());
    }
    void TearDown(benchmark::State&) override {
        engine::Prefs::Close();
        dir_.reset();
    }

  private:
    std::unique_ptr<testing_support::TempDir> dir_;
};

BENCHMARK_F(PrefsFile, SetString6K)(benchmark::State& state) {
    std::string text = BoardText();
    for (auto _ : state) {
        text[state.iterations() % text.size()] ^= 1;  // a real change each time
        engine::Prefs::SetString("Board", text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_F(PrefsFile, GetString6K)(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = engine::Prefs::GetString("Board");
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BoardText().size()));
}

BENCHMARK_F(PrefsFile, SetInt)(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) engine::Prefs::SetInt("Hints", ++n);
}

}  // namespace
