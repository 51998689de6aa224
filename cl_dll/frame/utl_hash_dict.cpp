// Hash dictionary with incremental bucket migration, and MurmurHash3.
// During a growth an entry may still sit in the bucket it had at a smaller
// table size; the migrated bit set and the cursor say which old buckets are done.
#include "utl_hash_dict.h"

#include <cstring>

namespace
{
// r must be 1 to 31, since a shift by the full width is undefined; the 64-bit form needs 1 to 63.
uint32_t Rotl32(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
uint64_t Rotl64(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Builds the value from single bytes, so the hash is the same on any byte order and p needs no
// alignment.
uint32_t Load32(const unsigned char* p)
{
	return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
		   static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Load64(const unsigned char* p)
{
	return static_cast<uint64_t>(Load32(p)) | static_cast<uint64_t>(Load32(p + 4)) << 32;
}

// Carries the high bits down into the low ones, which matter most here because the bucket loops
// below mask off the low bits.
uint32_t Fmix32(uint32_t h)
{
	h ^= h >> 16;
	h *= 0x85ebca6bu;
	h ^= h >> 13;
	h *= 0xc2b2ae35u;
	h ^= h >> 16;
	return h;
}
} // namespace

uint32_t Utl_Murmur3_32(const void* bytes, int length, int seed, bool foldCase)
{
	const unsigned char* data = static_cast<const unsigned char*>(bytes);
	const int len = length > 0 && data ? length : 0;
	const uint32_t c1 = 0xcc9e2d51u;
	const uint32_t c2 = 0x1b873593u;
	// Clearing bit 0x20 of each byte makes 'a' (0x61) hash as 'A' (0x41). It also merges some
	// other pairs, such as '{' and '[', so equal folded hashes do not prove equal text.
	const uint32_t fold = foldCase ? 0xDFDFDFDFu : 0xFFFFFFFFu;
	uint32_t h = static_cast<uint32_t>(seed);
	const int blocks = len / 4;
	for (int i = 0; i < blocks; ++i)
	{
		uint32_t k = Load32(data + i * 4) & fold;
		k *= c1;
		k = Rotl32(k, 15);
		k *= c2;
		h ^= k;
		h = Rotl32(h, 13);
		h = h * 5 + 0xe6546b64u;
	}
	const unsigned char* tail = data + blocks * 4;
	uint32_t k = 0;
	// The 1 to 3 bytes after the last whole block: a length of 11 gives two blocks and a tail of
	// 3. The cases fall through to gather them into one word.
	switch (len & 3)
	{
	case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
	case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
	case 1:
		k ^= tail[0];
		k &= fold;
		k *= c1;
		k = Rotl32(k, 15);
		k *= c2;
		h ^= k;
	}
	// Zero bytes in the tail leave h unchanged, so only the length tells an empty input from a
	// single zero byte.
	h ^= static_cast<uint32_t>(len);
	return Fmix32(h);
}

uint64_t Utl_Murmur3_Mix64(uint64_t k)
{
	k ^= k >> 33;
	k *= 0xff51afd7ed558ccdull;
	k ^= k >> 33;
	k *= 0xc4ceb9fe1a85ec53ull;
	k ^= k >> 33;
	return k;
}

void Utl_Murmur3_128(const void* bytes, int length, int seed, unsigned char out[16])
{
	const unsigned char* data = static_cast<const unsigned char*>(bytes);
	const int len = length > 0 && data ? length : 0;
	const uint64_t c1 = 0x87c37b91114253d5ull;
	const uint64_t c2 = 0x4cf5ad432745937full;
	// The cast to 32 bits first keeps a negative seed from being sign-extended: -1 becomes
	// 0x00000000FFFFFFFF.
	uint64_t h1 = static_cast<uint32_t>(seed);
	uint64_t h2 = static_cast<uint32_t>(seed);
	const int blocks = len / 16;
	for (int i = 0; i < blocks; ++i)
	{
		uint64_t k1 = Load64(data + i * 16);
		uint64_t k2 = Load64(data + i * 16 + 8);
		k1 *= c1;
		k1 = Rotl64(k1, 31);
		k1 *= c2;
		h1 ^= k1;
		h1 = Rotl64(h1, 27);
		h1 += h2;
		h1 = h1 * 5 + 0x52dce729;
		k2 *= c2;
		k2 = Rotl64(k2, 33);
		k2 *= c1;
		h2 ^= k2;
		h2 = Rotl64(h2, 31);
		h2 += h1;
		h2 = h2 * 5 + 0x38495ab5;
	}
	const unsigned char* tail = data + blocks * 16;
	uint64_t k1 = 0;
	uint64_t k2 = 0;
	const int rest = len & 15;
	// Tail bytes 8 and up go to k2, the first eight to k1. With 13 left, bytes 8 to 12 land in k2
	// at shifts 0 to 32.
	for (int i = rest - 1; i >= 8; --i)
		k2 ^= static_cast<uint64_t>(tail[i]) << ((i - 8) * 8);
	if (rest > 8)
	{
		k2 *= c2;
		k2 = Rotl64(k2, 33);
		k2 *= c1;
		h2 ^= k2;
	}
	for (int i = (rest < 8 ? rest : 8) - 1; i >= 0; --i)
		k1 ^= static_cast<uint64_t>(tail[i]) << (i * 8);
	if (rest > 0)
	{
		k1 *= c1;
		k1 = Rotl64(k1, 31);
		k1 *= c2;
		h1 ^= k1;
	}
	h1 ^= static_cast<uint64_t>(len);
	h2 ^= static_cast<uint64_t>(len);
	// Each half is added to the other before and after the final mix, so both depend on the whole
	// input. The order counts: h2 takes the h1 just updated.
	h1 += h2;
	h2 += h1;
	h1 = Utl_Murmur3_Mix64(h1);
	h2 = Utl_Murmur3_Mix64(h2);
	h1 += h2;
	h2 += h1;
	for (int i = 0; i < 8; ++i)
	{
		out[i] = static_cast<unsigned char>(h1 >> (i * 8));
		out[8 + i] = static_cast<unsigned char>(h2 >> (i * 8));
	}
}

uint32_t Utl_HashBytes(const void* bytes, int length) { return Utl_Murmur3_32(bytes, length, kUtlHashSeed, false); }

uint32_t Utl_HashString(const char* text)
{
	// Keys are bounded by the layer's limit, so the length fits an int.
	return text ? Utl_HashBytes(text, static_cast<int>(std::strlen(text))) : Utl_HashBytes("", 0);
}

CUtlHashDict::CUtlHashDict()
	: m_Entries(sizeof(Entry)), m_EntryCount(0), m_HighWater(0), m_MigrateCursor(-1), m_MigrateEnd(-1)
{
}

// Comparing the stored hashes first spares most string compares. Links are indices, with a
// negative one ending the chain, so an empty bucket passed as head gives -1.
int CUtlHashDict::FindInChain(int head, const char* key, uint32_t hash) const
{
	for (int i = head; i >= 0; i = EntryAt(i)->next)
	{
		const Entry* e = EntryAt(i);
		if (e->hash == hash && std::strcmp(e->key, key) == 0)
			return i;
	}
	return -1;
}

bool CUtlHashDict::GrowBuckets(int n)
{
	if (!m_Entries.EnsureCapacity(n))
		return false;
	const int oldCount = m_Buckets.Count();
	if (oldCount >= n)
		return true;
	// The count stays a power of two, as the masks with c - 1 need: 16 buckets asked for 20 become
	// 32. It is 64-bit so that doubling cannot overflow before the limit test.
	int64_t count = oldCount > 16 ? oldCount : 16;
	while (count < n)
		count *= 2;
	if (count > 0x40000000)
		return false;
	// The bit set first: a refusal there leaves the buckets as they were.
	if (m_EntryCount > 0 && !m_Migrated.Resize(static_cast<int>(count)))
		return false;
	const int first = m_Buckets.AppendMany(static_cast<int>(count) - oldCount);
	if (first < 0)
		return false;
	for (int i = first; i < m_Buckets.Count(); ++i)
		m_Buckets[i] = -1;
	m_MigrateEnd = oldCount;
	// With no entries there is nothing to move. The cursor past all buckets keeps Insert and Find
	// from testing the bit set, which was not resized in this case.
	if (m_EntryCount == 0)
		m_MigrateCursor = m_Buckets.Count();
	else
	{
		m_MigrateCursor = 0;
		m_Migrated.ClearAll();
	}
	return true;
}

// Moves the entries of one old bucket to their home at the present size. With 32 buckets, hash 53
// leaves bucket 5 for 21, while hash 37 stays in 5. Moved entries are pushed at the front of the
// new chain, so they come out in reverse order.
void CUtlHashDict::MigrateBucket(int bucket)
{
	m_Migrated.Set(bucket);
	int prev = -1;
	int i = m_Buckets[bucket];
	while (i >= 0)
	{
		Entry* e = EntryAt(i);
		// Read before relinking, which overwrites e->next.
		const int next = e->next;
		const int home = BucketOf(e->hash);
		if (home != bucket)
		{
			if (prev < 0)
				m_Buckets[bucket] = next;
			else
				EntryAt(prev)->next = next;
			e->next = m_Buckets[home];
			m_Buckets[home] = i;
		}
		else
			prev = i;
		i = next;
	}
}

// Spreads the cost of a growth over the inserts: each call skips buckets that are empty or done
// and moves at most one chain. The call that reaches the end also frees the bit set.
void CUtlHashDict::MigrateStep()
{
	if (m_MigrateEnd < 0)
		return;
	while (m_MigrateCursor < m_MigrateEnd &&
		   (m_Buckets[m_MigrateCursor] < 0 || m_Migrated.Test(m_MigrateCursor)))
		++m_MigrateCursor;
	if (m_MigrateCursor < m_MigrateEnd)
		MigrateBucket(m_MigrateCursor++);
	if (m_MigrateCursor >= m_MigrateEnd)
	{
		m_MigrateCursor = m_Buckets.Count();
		m_MigrateEnd = -1;
		m_Migrated.Free();
	}
}

// Returns -1 both for a refusal and for a duplicate; *out tells them apart, holding the existing
// index only for a duplicate.
int CUtlHashDict::Insert(const char* key, int* out, bool allowDuplicate)
{
	if (out)
		*out = -1;
	if (!key)
		return -1;
	if (m_EntryCount == m_Buckets.Count())
	{
		const int n = m_Buckets.Count() > 0 ? m_Buckets.Count() * 2 : 16;
		if (!GrowBuckets(n))
			return -1;
	}
	if (m_HighWater == m_Entries.AllocatedCount() && !m_Entries.Grow(m_Entries.AllocatedCount() * 2))
		return -1;
	MigrateStep();
	const uint32_t h = Utl_HashString(key);
	// Every older bucket this hash could be in is migrated first, so the duplicate search needs
	// only the home chain. For hash 53 and 64 buckets these are 21, 5, 5, 1, 1 and 0. A bucket
	// already done ends the loop, as the smaller sizes were then done too.
	for (int c = m_Buckets.Count() / 2; c >= 1; c /= 2)
	{
		const int d = static_cast<int>(h & static_cast<uint32_t>(c - 1));
		if (d < m_MigrateCursor || m_Migrated.Test(d))
			break;
		MigrateBucket(d);
	}
	const int bucket = BucketOf(h);
	if (!allowDuplicate && m_EntryCount > 0)
	{
		const int existing = FindInChain(m_Buckets[bucket], key, h);
		if (existing >= 0)
		{
			if (out)
				*out = existing;
			return -1;
		}
	}
	const int index = m_HighWater++;
	Entry* e = EntryAt(index);
	// Only the pointer is kept, so the caller's text must stay alive and unchanged while the entry
	// exists.
	e->key = key;
	e->value = 0;
	e->hash = h;
	e->next = m_Buckets[bucket];
	m_Buckets[bucket] = index;
	++m_EntryCount;
	return index;
}

// Overwrites the value of an existing key. The result is -1 only for a null key or when memory
// could not grow.
int CUtlHashDict::InsertOrFind(const char* key, intptr_t value)
{
	int existing = -1;
	int index = Insert(key, &existing, false);
	if (index < 0)
		index = existing;
	if (index >= 0)
		SetValue(index, value);
	return index;
}

// Being const, it migrates nothing and instead looks in the home bucket and then in the older ones
// not yet done.
int CUtlHashDict::Find(const char* key) const
{
	if (m_EntryCount == 0 || !key)
		return -1;
	const uint32_t h = Utl_HashString(key);
	const int found = FindInChain(m_Buckets[BucketOf(h)], key, h);
	if (found >= 0)
		return found;
	// At a size b no greater than the cursor, every bucket is already done: with 64 buckets and
	// the cursor at 20, only size 32 is tried. The minimum of 1 ends the halving before b reaches
	// 0.
	const int floor = m_MigrateCursor > 1 ? m_MigrateCursor : 1;
	for (int b = m_Buckets.Count() / 2; b >= floor; b /= 2)
	{
		const int i = static_cast<int>(h & static_cast<uint32_t>(b - 1));
		if (!m_Migrated.Test(i) && m_Buckets[i] >= 0)
		{
			const int match = FindInChain(m_Buckets[i], key, h);
			if (match >= 0)
				return match;
		}
	}
	return -1;
}

void CUtlHashDict::RemoveAll()
{
	m_EntryCount = 0;
	m_HighWater = 0;
	m_MigrateCursor = -1;
	m_MigrateEnd = -1;
	m_Migrated.Free();
	m_Buckets.Purge();
	m_Entries.Purge();
}
