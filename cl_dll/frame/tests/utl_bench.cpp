// CUtlHashDict against std::unordered_map on short keys, and Localize_Lookup
// on a dictionary of 10^4 keys.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "localize.h"
#include "utl_hash_dict.h"

namespace
{
// The product wraps as unsigned arithmetic and is then reduced, so the numbers are scattered but
// the same on each run: i = 1 gives "#Key_54435579".
std::vector<std::string> MakeKeys(int n)
{
	std::vector<std::string> keys;
	keys.reserve(static_cast<size_t>(n));
	for (int i = 0; i < n; ++i)
		keys.push_back("#Key_" + std::to_string(i * 2654435761u % 100000007u));
	return keys;
}

// Builds each key set once, outside the timed loops. The returned reference stays good when other
// sizes are added, because unordered_map does not move its elements.
const std::vector<std::string>& Keys(int n)
{
	static std::unordered_map<int, std::vector<std::string>> cache;
	auto it = cache.find(n);
	if (it == cache.end())
		it = cache.emplace(n, MakeKeys(n)).first;
	return it->second;
}

void BM_HashDictInsert(benchmark::State& state)
{
	const auto& keys = Keys(static_cast<int>(state.range(0)));
	for (auto _ : state)
	{
		// Made inside the loop, so growth from empty and destruction are part of the measured
		// time.
		CUtlHashDict dict;
		for (size_t i = 0; i < keys.size(); ++i)
			dict.InsertOrFind(keys[i].c_str(), static_cast<intptr_t>(i));
		benchmark::DoNotOptimize(dict.Count());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BM_UnorderedMapInsert(benchmark::State& state)
{
	const auto& keys = Keys(static_cast<int>(state.range(0)));
	for (auto _ : state)
	{
		std::unordered_map<std::string, int> map;
		for (size_t i = 0; i < keys.size(); ++i)
			map.emplace(keys[i], static_cast<int>(i));
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BM_HashDictFind(benchmark::State& state)
{
	const auto& keys = Keys(static_cast<int>(state.range(0)));
	// Filled before the timed loop, so only the lookups are measured.
	CUtlHashDict dict;
	for (size_t i = 0; i < keys.size(); ++i)
		dict.InsertOrFind(keys[i].c_str(), static_cast<intptr_t>(i));
	for (auto _ : state)
	{
		for (const std::string& key : keys)
			benchmark::DoNotOptimize(dict.Find(key.c_str()));
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BM_UnorderedMapFind(benchmark::State& state)
{
	const auto& keys = Keys(static_cast<int>(state.range(0)));
	std::unordered_map<std::string, int> map;
	for (size_t i = 0; i < keys.size(); ++i)
		map.emplace(keys[i], static_cast<int>(i));
	for (auto _ : state)
	{
		for (const std::string& key : keys)
			benchmark::DoNotOptimize(map.find(key));
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BM_LocalizeLookup(benchmark::State& state)
{
	const auto& keys = Keys(10000);
	// The dictionary is shared by the whole process and the library may call this function more
	// than once, so it is emptied before and after.
	Localize_Shutdown();
	// Keys are stored without their '#', which c_str() + 1 skips, while the lookup below passes
	// it.
	for (const std::string& key : keys)
		Localize_AddString(key.c_str() + 1, "translated text");
	for (auto _ : state)
	{
		for (const std::string& key : keys)
			benchmark::DoNotOptimize(Localize_Lookup(key.c_str()));
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
	Localize_Shutdown();
}
} // namespace

// The argument is the key count that state.range(0) returns. Both containers get the same counts,
// so their rates can be compared.
BENCHMARK(BM_HashDictInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashDictFind)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapFind)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalizeLookup)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
