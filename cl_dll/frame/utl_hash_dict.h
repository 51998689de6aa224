// String-keyed hash table that doubles its bucket array and moves the old
// buckets' entries a bucket per insertion; MurmurHash3 in its 32-bit, 128-bit
// and 64-bit finaliser forms. The table stores key pointers, never copies.
#pragma once

#include <cstdint>

#include "utl_storage.h"

constexpr int kUtlHashSeed = 1047;

uint32_t Utl_Murmur3_32(const void* bytes, int length, int seed, bool foldCase);
void Utl_Murmur3_128(const void* bytes, int length, int seed, unsigned char out[16]);
uint64_t Utl_Murmur3_Mix64(uint64_t k);
uint32_t Utl_HashString(const char* text);
uint32_t Utl_HashBytes(const void* bytes, int length);

class CUtlHashDict
{
public:
	CUtlHashDict();
	~CUtlHashDict() = default;
	CUtlHashDict(const CUtlHashDict&) = delete;
	CUtlHashDict& operator=(const CUtlHashDict&) = delete;

	int Find(const char* key) const;
	// Returns the new entry's index. Returns -1 with the existing index in *out
	// when the key exists and duplicates are not allowed; -1 with *out = -1 when
	// memory runs out (the table is left as it was).
	int Insert(const char* key, int* out, bool allowDuplicate);
	// The index of the key's entry, new or existing, holding value; -1 when memory runs out.
	int InsertOrFind(const char* key, intptr_t value);
	// Returns false when the buckets or entries cannot be allocated.
	bool GrowBuckets(int n);
	void MigrateStep();
	void MigrateBucket(int bucket);
	bool HasIndex(int index) const { return index >= 0 && index < m_HighWater; }
	// The keys and values are the caller's to release first.
	void RemoveAll();

	int Count() const { return m_EntryCount; }
	// Every entry in use has an index below this; walk them with HasIndex.
	int IndexLimit() const { return m_HighWater; }
	int BucketCount() const { return m_Buckets.Count(); }
	bool IsMigrating() const { return m_MigrateEnd >= 0; }
	// Valid for HasIndex(index).
	const char* Key(int index) const { return EntryAt(index)->key; }
	intptr_t Value(int index) const { return EntryAt(index)->value; }
	void SetValue(int index, intptr_t value) { EntryAt(index)->value = value; }

private:
	// The key's hash is kept beside it, so chains are walked and buckets moved
	// without reading or rehashing other keys.
	struct Entry
	{
		const char* key;
		intptr_t value;
		int next;
		uint32_t hash;
	};

	Entry* EntryAt(int index) { return reinterpret_cast<Entry*>(m_Entries.Data()) + index; }
	const Entry* EntryAt(int index) const { return reinterpret_cast<const Entry*>(m_Entries.Data()) + index; }
	int FindInChain(int head, const char* key, uint32_t hash) const;
	int BucketOf(uint32_t hash) const { return static_cast<int>(hash & static_cast<uint32_t>(m_Buckets.Count() - 1)); }

	CUtlGrowArray<int> m_Buckets;
	CUtlBitSet m_Migrated;
	CUtlStorage m_Entries;
	int m_EntryCount;
	int m_HighWater;
	int m_MigrateCursor;
	int m_MigrateEnd;
};
