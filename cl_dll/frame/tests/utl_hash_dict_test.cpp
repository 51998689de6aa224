/*
 * Pins the hash functions to fixed answers, then drives the string dictionary built over them
 * through its public calls. The dictionary tests insert keys, watch the bucket count and the
 * migration flag, and look keys up again by the index their insertion returned. That index is the
 * thread through them: a new key gets the next number from 0, and growth must not change it. A
 * randomized run closes the set by comparing each result with a std::map that receives the same
 * operations.
 */
#include "utl_hash_dict.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

TEST(Murmur3, X86_32MatchesPublishedVectors)
{
	struct Case
	{
		std::string bytes;
		uint32_t seed, expected;
	};
	// Keys of one to four bytes reach the full block and each tail size. The zero-filled keys are
	// built with an explicit count, because a literal would end at its first zero byte.
	const Case kCases[] = {
		{"", 0, 0},
		{"", 1, 0x514E28B7u},
		{"", 0xFFFFFFFFu, 0x81F16F39u},
		{std::string("\xFF\xFF\xFF\xFF", 4), 0, 0x76293B50u},
		{"\x21\x43\x65\x87", 0, 0xF55B516Bu},
		{"\x21\x43\x65\x87", 0x5082EDEEu, 0x2362F9DEu},
		{"\x21\x43\x65", 0, 0x7E4A8634u},
		{"\x21\x43", 0, 0xA0F7B07Au},
		{"\x21", 0, 0x72661CF4u},
		{std::string(4, '\0'), 0, 0x2362F9DEu},
		{std::string(3, '\0'), 0, 0x85F0B427u},
		{std::string(2, '\0'), 0, 0x30F4C306u},
		{std::string(1, '\0'), 0, 0x514E28B7u},
		{"Hello, world!", 1234, 0xFAF6CDB3u},
		{"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723u},
	};
	// The seed parameter is an int, so 0xFFFFFFFF is passed as -1 with the same bits.
	for (const Case& c : kCases)
		EXPECT_EQ(Utl_Murmur3_32(c.bytes.data(), static_cast<int>(c.bytes.size()), static_cast<int>(c.seed), false),
				  c.expected)
			<< c.bytes;
}

// The reference suite's verification: hash keys 0..255 bytes long with seeds
// 256 - length, then hash the concatenated results with seed 0.
template <int HashBytes, typename Fn>
static uint32_t Verification(Fn hash)
{
	unsigned char key[256];
	// Room for 256 results side by side: 1024 bytes for the 4-byte hash, 4096 for the 16-byte one.
	unsigned char hashes[HashBytes * 256];
	unsigned char final[HashBytes];
	for (int i = 0; i < 256; ++i)
	{
		// The hash reads only the first i bytes, so the byte stored here first counts in the next
		// round. The first round hashes an empty key with seed 256, the last 255 bytes with seed
		// 1.
		key[i] = static_cast<unsigned char>(i);
		hash(key, i, 256 - i, &hashes[i * HashBytes]);
	}
	hash(hashes, HashBytes * 256, 0, final);
	// Built from single bytes, low byte first, so the value does not depend on the host's byte
	// order. Of a 16-byte result only the first four bytes count.
	return static_cast<uint32_t>(final[0]) | static_cast<uint32_t>(final[1]) << 8 |
		   static_cast<uint32_t>(final[2]) << 16 | static_cast<uint32_t>(final[3]) << 24;
}

TEST(Murmur3, VerificationValues)
{
	EXPECT_EQ(Verification<4>([](const void* k, int n, int seed, unsigned char* out) {
				  // The 32-bit hash returns a number, so it is written out low byte first to fit
				  // the byte output that Verification expects.
				  const uint32_t h = Utl_Murmur3_32(k, n, seed, false);
				  for (int i = 0; i < 4; ++i)
					  out[i] = static_cast<unsigned char>(h >> (8 * i));
			  }),
			  0xB0F57EE3u);
	EXPECT_EQ(Verification<16>([](const void* k, int n, int seed, unsigned char* out) { Utl_Murmur3_128(k, n, seed, out); }),
			  0x6384BA69u);
}

TEST(Murmur3, X64_128AndMix64)
{
	unsigned char out[16];
	// The buffer starts uninitialized, so the zeros must be written by the call even for an empty
	// key.
	Utl_Murmur3_128("", 0, 0, out);
	for (unsigned char b : out)
		EXPECT_EQ(b, 0);
	const char* fox = "The quick brown fox jumps over the lazy dog";
	Utl_Murmur3_128(fox, static_cast<int>(std::strlen(fox)), 0, out);
	const unsigned char expected[16] = {0x6c, 0x1b, 0x07, 0xbc, 0x7b, 0xbc, 0x4b, 0xe3,
										0x47, 0x93, 0x9a, 0xc4, 0xa9, 0x3c, 0x43, 0x7a};
	EXPECT_EQ(std::memcmp(out, expected, 16), 0);
	// Zero is a fixed point of the mixer.
	EXPECT_EQ(Utl_Murmur3_Mix64(0), 0u);
	EXPECT_NE(Utl_Murmur3_Mix64(1), 1u);
}

TEST(Murmur3, CaseFolding)
{
	// Upper and lower case letters differ in one bit, 0x20: 'a' is 0x61 and 'A' is 0x41.
	const uint32_t folded = Utl_Murmur3_32("abc", 3, kUtlHashSeed, true);
	EXPECT_NE(folded, Utl_Murmur3_32("abc", 3, kUtlHashSeed, false));
	EXPECT_EQ(folded, Utl_Murmur3_32("ABC", 3, kUtlHashSeed, true));
	EXPECT_EQ(Utl_Murmur3_32("Hello World", 11, 7, true), Utl_Murmur3_32("hELLO wORLD", 11, 7, true));
	// The fold is an AND of every block and the tail, so a folded key hashes as its masked bytes.
	EXPECT_EQ(Utl_Murmur3_32("abcdEFG", 7, 5, true), Utl_Murmur3_32("ABCDEFG", 7, 5, false));
	// The seed is written as a number, so a change to the one Utl_HashString uses fails here.
	EXPECT_EQ(Utl_HashString("abc"), Utl_Murmur3_32("abc", 3, 1047, false));
	EXPECT_EQ(Utl_HashBytes("abc", 3), Utl_HashString("abc"));
	EXPECT_EQ(Utl_HashString(nullptr), Utl_HashString(""));
}

namespace
{
// Keys live as long as the dictionary, which stores only their pointers.
struct KeyPool
{
	// Each string has its own allocation, so growth of the vector moves only the owning pointers.
	// Strings held directly would move, and short ones would take their characters with them,
	// leaving the dictionary with dangling keys.
	std::vector<std::unique_ptr<std::string>> keys;
	const char* Add(const std::string& s)
	{
		keys.push_back(std::make_unique<std::string>(s));
		return keys.back()->c_str();
	}
};
} // namespace

TEST(UtlHashDict, FirstInsertCreates16BucketsAndGrowthKeepsOldKeysVisible)
{
	CUtlHashDict d;
	KeyPool pool;
	// Looking up in a dictionary that was never filled finds nothing and creates no buckets.
	EXPECT_EQ(d.Find("x"), -1);
	EXPECT_EQ(d.BucketCount(), 0);
	std::vector<const char*> keys;
	for (int i = 0; i < 16; ++i)
	{
		keys.push_back(pool.Add("key" + std::to_string(i)));
		ASSERT_EQ(d.Insert(keys.back(), nullptr, false), i);
		EXPECT_EQ(d.BucketCount(), 16);
	}
	EXPECT_FALSE(d.IsMigrating());
	// The table holds one entry per bucket before it grows, so the 17th key doubles it to 32 and
	// starts the migration.
	keys.push_back(pool.Add("key16"));
	ASSERT_EQ(d.Insert(keys.back(), nullptr, false), 16);
	EXPECT_EQ(d.BucketCount(), 32);
	EXPECT_TRUE(d.IsMigrating());
	int i = 17;
	// All keys are looked up at each stage, whether their entries have moved yet or not. The calls
	// in the body must finish the migration, or the loop would not end.
	while (d.IsMigrating())
	{
		for (size_t k = 0; k < keys.size(); ++k)
			ASSERT_EQ(d.Find(keys[k]), static_cast<int>(k)) << keys[k];
		keys.push_back(pool.Add("key" + std::to_string(i)));
		ASSERT_EQ(d.Insert(keys.back(), nullptr, false), i++);
	}
	for (size_t k = 0; k < keys.size(); ++k)
		EXPECT_EQ(d.Find(keys[k]), static_cast<int>(k));
	EXPECT_EQ(d.Find("absent"), -1);
}

TEST(UtlHashDict, DuplicatesAndValues)
{
	CUtlHashDict d;
	// Starts at 99 to show that a fresh insert writes -1 here. A refused duplicate returns -1 and
	// puts the existing index here instead.
	int out = 99;
	const int first = d.Insert("alpha", &out, false);
	EXPECT_EQ(first, 0);
	EXPECT_EQ(out, -1);
	EXPECT_EQ(d.Insert("alpha", &out, false), -1);
	EXPECT_EQ(out, first);
	// Same text at another address: keys are compared by content, not by pointer.
	std::string copy = "alpha";
	EXPECT_EQ(d.Insert(copy.c_str(), &out, false), -1);
	EXPECT_EQ(out, first);
	const int dup = d.Insert("alpha", &out, true);
	EXPECT_EQ(dup, 1);
	EXPECT_EQ(d.Count(), 2);
	EXPECT_EQ(d.Find("Alpha"), -1);

	EXPECT_EQ(d.InsertOrFind("beta", 5), 2);
	EXPECT_EQ(d.Value(2), 5);
	// An existing key keeps its index but takes the new value.
	EXPECT_EQ(d.InsertOrFind("beta", 6), 2);
	EXPECT_EQ(d.Value(2), 6);
	EXPECT_STREQ(d.Key(2), "beta");
	EXPECT_TRUE(d.HasIndex(2));
	EXPECT_FALSE(d.HasIndex(3));
	EXPECT_FALSE(d.HasIndex(-1));
	EXPECT_EQ(d.Insert(nullptr, &out, false), -1);
	EXPECT_EQ(d.Find(nullptr), -1);
}

TEST(UtlHashDict, RemoveAllStartsAgain)
{
	CUtlHashDict d;
	KeyPool pool;
	for (int i = 0; i < 100; ++i)
		d.Insert(pool.Add(std::to_string(i)), nullptr, false);
	// Doubling from 16 passes 32 and 64 and stops at 128, the first size that holds 100 entries.
	EXPECT_EQ(d.BucketCount(), 128);
	d.RemoveAll();
	EXPECT_EQ(d.Count(), 0);
	EXPECT_EQ(d.BucketCount(), 0);
	EXPECT_EQ(d.Find("5"), -1);
	EXPECT_EQ(d.Insert("5", nullptr, false), 0);
	EXPECT_EQ(d.BucketCount(), 16);
	EXPECT_EQ(d.Find("5"), 0);
}

TEST(UtlHashDict, ExplicitGrowthOfAnEmptyTableNeedsNoMigration)
{
	CUtlHashDict d;
	// The request is rounded up to a power of two, 100 to 128, and the first insert keeps that
	// size instead of setting up 16 buckets.
	ASSERT_TRUE(d.GrowBuckets(100));
	EXPECT_EQ(d.BucketCount(), 128);
	d.MigrateStep();
	EXPECT_FALSE(d.IsMigrating());
	EXPECT_EQ(d.Insert("k", nullptr, false), 0);
	EXPECT_EQ(d.BucketCount(), 128);
	// A jump of several sizes with entries stored still finds them.
	ASSERT_TRUE(d.GrowBuckets(2000));
	EXPECT_EQ(d.BucketCount(), 2048);
	EXPECT_EQ(d.Find("k"), 0);
}

TEST(UtlHashDict, RandomizedAgainstReferenceMap)
{
	std::mt19937 rng(20150401);
	for (int round = 0; round < 4; ++round)
	{
		CUtlHashDict d;
		KeyPool pool;
		std::map<std::string, intptr_t> reference;
		std::uniform_int_distribution<int> keyLen(0, 12);
		std::uniform_int_distribution<int> byte('0', 'z');
		const int operations = 20000;
		for (int op = 0; op < operations; ++op)
		{
			std::string key;
			// Lengths run from 0 to round + 2. In round 0 that allows 1 + 75 + 75 * 75 = 5701
			// ASCII keys, so 20000 operations repeat many; later rounds bring more distinct keys
			// and more growth.
			const int n = keyLen(rng) % (round + 3);
			for (int i = 0; i < n; ++i)
				key.push_back(static_cast<char>(byte(rng)));
			if (rng() % 3 == 0)
			{
				const auto it = reference.find(key);
				const int found = d.Find(key.c_str());
				if (it == reference.end())
					ASSERT_EQ(found, -1) << key;
				else
				{
					ASSERT_GE(found, 0) << key;
					ASSERT_EQ(d.Value(found), it->second);
				}
				continue;
			}
			// The operation number differs each time, so a stale value cannot pass for the current
			// one.
			const intptr_t value = op;
			int existing = -1;
			const int index = d.Insert(pool.Add(key), &existing, false);
			// The map must be asked before it is updated below, or each key would look like a
			// duplicate.
			if (reference.count(key))
			{
				ASSERT_EQ(index, -1);
				ASSERT_GE(existing, 0);
				d.SetValue(existing, value);
			}
			else
			{
				ASSERT_GE(index, 0);
				d.SetValue(index, value);
			}
			reference[key] = value;
			ASSERT_EQ(d.Count(), static_cast<int>(reference.size()));
		}
		for (const auto& [key, value] : reference)
		{
			const int found = d.Find(key.c_str());
			ASSERT_GE(found, 0) << key;
			EXPECT_EQ(d.Value(found), value);
		}
		EXPECT_GE(d.BucketCount(), d.Count());
	}
}
