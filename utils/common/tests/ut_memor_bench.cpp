// Ut_memor against the plain byte loop it must match.
#include "ut_string.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_Memor(benchmark::State &state)
{
    size_t n = static_cast<size_t>(state.range(0));
    // The first pass turns dst into 0x33 (0x11 | 0x22) and later passes leave it so, hence nothing
    // is refilled inside the timed loop.
    std::vector<unsigned char> dst(n, 0x11), src(n, 0x22);
    for (auto _ : state) {
        Ut_memor(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// Kept out of line so that the loop is not merged into the benchmark that times it.
__attribute__((noinline)) void byte_or(unsigned char *d, const unsigned char *s, size_t n)
{
    for (size_t i = 0; i < n; i++)
        d[i] |= s[i];
}

void BM_ByteLoop(benchmark::State &state)
{
    size_t n = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> dst(n, 0x11), src(n, 0x22);
    for (auto _ : state) {
        byte_or(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// Both benchmarks take the same sizes, from 63 bytes to 1 MiB, so their byte rates compare
// directly.
BENCHMARK(BM_Memor)->Arg(63)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ByteLoop)->Arg(63)->Arg(4096)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
