// Costs of the settings store: a cached read (the game reads some keys every frame) against the
// in-memory store, and a durable write (a commit to the write-ahead log and one fsync), against a
// batch of writes in one commit and a write that changes nothing. Runs in a temporary folder on
// the temp file system: the write figure is that disk's fsync cost.

#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/SqlitePrefsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// A profile in a fresh temporary folder, holding a realistic number of keys; removed at the end.
class BenchProfile {
public:
    BenchProfile() {
        std::string tmpl = (fs::temp_directory_path() / "brix-prefs-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) dir_ = tmpl;
        store_ = brix::SqlitePrefsStore::open(dir_, [](const std::string& e) { std::cerr << e << '\n'; });
        for (int i = 0; i < 200; ++i)
            store_->setInt("BRIXMOOR v2key" + std::to_string(i), i);
        store_->setFloat("SensX", 2.0f);
        store_->setString("Autofire", "True");
    }
    ~BenchProfile() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    brix::SqlitePrefsStore& store() { return *store_; }
    // Closes the store (folding its log into the file) and returns the database file.
    fs::path close() {
        store_.reset();
        return dir_ / brix::SqlitePrefsStore::kFileName;
    }

private:
    fs::path dir_;
    std::unique_ptr<brix::SqlitePrefsStore> store_;
};

void BM_SqliteCachedGetFloat(benchmark::State& state) {
    BenchProfile p;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.store().getFloat("SensX", 2.0f));
}
BENCHMARK(BM_SqliteCachedGetFloat);

void BM_SqliteCachedGetString(benchmark::State& state) {
    BenchProfile p;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.store().getString("Autofire"));
}
BENCHMARK(BM_SqliteCachedGetString);

void BM_MemoryGetFloat(benchmark::State& state) {
    brix::MemoryPrefsStore store;
    for (int i = 0; i < 200; ++i)
        store.setInt("BRIXMOOR v2key" + std::to_string(i), i);
    store.setFloat("SensX", 2.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getFloat("SensX", 2.0f));
}
BENCHMARK(BM_MemoryGetFloat);

// Each iteration changes the value, so each is a real transaction with its fsync.
void BM_SqliteDurableSetInt(benchmark::State& state) {
    BenchProfile p;
    int v = 0;
    for (auto _ : state)
        p.store().setInt("BRIXMOOR v2Kills", ++v);
}
BENCHMARK(BM_SqliteDurableSetInt)->Unit(benchmark::kMicrosecond);

void BM_SqliteDurableSetString(benchmark::State& state) {
    BenchProfile p;
    int v = 0;
    for (auto _ : state)
        p.store().setString("BRIXMOOR v2PlayerName", "Player (" + std::to_string(++v) + ")");
}
BENCHMARK(BM_SqliteDurableSetString)->Unit(benchmark::kMicrosecond);

// Ten changed keys in one batch: one transaction and one fsync for all of them (a fresh profile's
// first-run defaults, a match's counters at its end). Compare with ten BM_SqliteDurableSetInt.
void BM_SqliteBatchOf10SetInt(benchmark::State& state) {
    BenchProfile p;
    int v = 0;
    for (auto _ : state) {
        brix::PrefsStore::Batch batch(p.store());
        ++v;
        for (int i = 0; i < 10; ++i)
            p.store().setInt("BRIXMOOR v2key" + std::to_string(i), v);
    }
}
BENCHMARK(BM_SqliteBatchOf10SetInt)->Unit(benchmark::kMicrosecond);

// Setting the value a key already holds: no transaction at all.
void BM_SqliteUnchangedSetFloat(benchmark::State& state) {
    BenchProfile p;
    for (auto _ : state)
        p.store().setFloat("SensX", 2.0f);
}
BENCHMARK(BM_SqliteUnchangedSetFloat);

// Open (with its integrity check and load) and close of a profile of 200 keys.
void BM_SqliteOpenClose200Keys(benchmark::State& state) {
    BenchProfile p;
    const fs::path db = p.close();
    for (auto _ : state) {
        state.PauseTiming();
        std::string tmpl = (fs::temp_directory_path() / "brix-prefs-open-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) break;
        fs::copy_file(db, fs::path(tmpl) / brix::SqlitePrefsStore::kFileName);
        state.ResumeTiming();
        benchmark::DoNotOptimize(brix::SqlitePrefsStore::open(tmpl, {}));
        state.PauseTiming();
        fs::remove_all(tmpl);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SqliteOpenClose200Keys)->Unit(benchmark::kMicrosecond);

} // namespace
