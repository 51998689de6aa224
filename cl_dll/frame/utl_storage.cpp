// Growable storage and bit set. Owned blocks come from malloc/realloc; a
// failed reallocation keeps the old block so the caller loses nothing.
#include "utl_storage.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

// Manages a raw block of equal-sized elements and a resizable bit set. In the storage, m_GrowSize
// does double duty: zero or more is the growth step of an owned heap block, while a negative value
// marks a caller's block that must not be freed or grown. Grow asks NextCount for a count and
// hands it to Resize, which does the reallocating. The bit set keeps up to 32 bits in its inline
// word and moves to the heap above that.
CUtlStorage::CUtlStorage(int elementSize, int growSize, int initialCount)
	: m_ElementSize(elementSize), m_Data(nullptr), m_AllocatedCount(0), m_GrowSize(growSize < 0 ? 0 : growSize)
{
	if (initialCount > 0)
		Resize(initialCount);
}

CUtlStorage::CUtlStorage(int elementSize, void* memory, int count)
	: m_ElementSize(elementSize), m_Data(static_cast<unsigned char*>(memory)),
	  m_AllocatedCount(count < 0 ? 0 : count), m_GrowSize(kGrowExternal)
{
}

CUtlStorage::CUtlStorage(int elementSize, const void* memory, int count)
	: m_ElementSize(elementSize), m_Data(static_cast<unsigned char*>(const_cast<void*>(memory))),
	  m_AllocatedCount(count < 0 ? 0 : count), m_GrowSize(kGrowExternalReadOnly)
{
}

CUtlStorage::~CUtlStorage() { Purge(); }

int CUtlStorage::NextCount(int current, int growSize, int requested, int elementSize)
{
	const int64_t e = elementSize > 0 ? elementSize : 1;
	const int64_t limit = kUtlMaxBytes / e;
	const int64_t r = requested;
	int64_t c = current;
	if (growSize > 0)
	{
		const int64_t g = growSize;
		// Rounds up to a multiple of the step: 10 requested with a step of 4 gives 10 + 3 - 9 % 4
		// = 12, while 8 stays 8.
		c = r <= 0 ? 0 : r + g - 1 - (r - 1) % g;
	}
	else
	{
		// An empty block starts with at least 32 bytes: 8 elements of 4 bytes, 3 of 12 bytes.
		if (c <= 0)
			c = elementSize <= 0 ? 256 : (e + 31) / e;
		// Doubling stops at 256 MiB; beyond that each round adds 256 MiB. The 64-bit arithmetic
		// keeps the sum from overflowing.
		const int64_t step = 0x10000000 / e > 0 ? 0x10000000 / e : 1;
		while (c < r && c < limit)
			c += c < step ? c : step;
	}
	return static_cast<int>(c < limit ? c : limit);
}

bool CUtlStorage::Resize(int count)
{
	// Dividing the limit avoids an overflowing product. A count of 0 is refused here because
	// realloc with size 0 may free the block; emptying goes through Purge.
	if (m_ElementSize <= 0 || count <= 0 || count > kUtlMaxBytes / m_ElementSize)
		return false;
	void* block = std::realloc(m_Data, static_cast<size_t>(count) * static_cast<size_t>(m_ElementSize));
	if (!block)
		return false;
	m_Data = static_cast<unsigned char*>(block);
	m_AllocatedCount = count;
	return true;
}

bool CUtlStorage::Grow(int n)
{
	if (IsExternal() || n < 0)
		return false;
	// n counts extra elements, not the total, and the sum is taken in 64 bits so it cannot wrap.
	const int64_t wanted = static_cast<int64_t>(m_AllocatedCount) + n;
	if (wanted > kUtlMaxBytes)
		return false;
	const int count = NextCount(m_AllocatedCount, m_GrowSize, static_cast<int>(wanted), m_ElementSize);
	if (count < wanted)
		return false;
	return count == m_AllocatedCount || Resize(count);
}

// Here n is a total, and the block becomes exactly that size without the growth rule, so raising
// it by one repeatedly reallocates each time.
bool CUtlStorage::EnsureCapacity(int n)
{
	if (n <= m_AllocatedCount)
		return true;
	if (IsExternal())
		return false;
	return Resize(n);
}

void CUtlStorage::Purge()
{
	// External memory stays wrapped, pointer and count included, so ShrinkTo(0) leaves it as it is
	// too.
	if (IsExternal())
		return;
	std::free(m_Data);
	m_Data = nullptr;
	m_AllocatedCount = 0;
}

void CUtlStorage::ShrinkTo(int n, bool reallocate)
{
	if (n > m_AllocatedCount || n < 0)
		return;
	if (n == 0)
	{
		Purge();
		return;
	}
	if (IsExternal() || n == m_AllocatedCount)
		return;
	if (reallocate)
	{
		// A refused shrink keeps the larger block, which still holds every element.
		if (!Resize(n))
			m_AllocatedCount = n;
		return;
	}
	// Only the count drops; the block keeps its real size until a later Resize reallocates it.
	m_AllocatedCount = n;
}

void CUtlStorage::UseExternalMemory(void* memory, int count)
{
	// The old owned block has to go before its pointer is overwritten, or it would leak. The new
	// memory must therefore not be that same block.
	Purge();
	m_Data = static_cast<unsigned char*>(memory);
	m_AllocatedCount = count < 0 ? 0 : count;
	m_GrowSize = kGrowExternal;
}

// Ownership stays with the caller despite the name. The const is cast away only to fit m_Data; the
// read-only mark is what makes Wipe and CUtlGrowArray::OpenGap refuse to write.
void CUtlStorage::AdoptMemory(const void* memory, int count)
{
	Purge();
	m_Data = static_cast<unsigned char*>(const_cast<void*>(memory));
	m_AllocatedCount = count < 0 ? 0 : count;
	m_GrowSize = kGrowExternalReadOnly;
}

bool CUtlStorage::MakeGrowable(int growSize)
{
	// Owned memory is already growable and keeps its grow size.
	if (!IsExternal())
		return true;
	const int step = growSize < 0 ? 0 : growSize;
	unsigned char* copy = nullptr;
	if (m_AllocatedCount > 0)
	{
		const size_t bytes = static_cast<size_t>(m_AllocatedCount) * static_cast<size_t>(m_ElementSize);
		copy = static_cast<unsigned char*>(std::malloc(bytes));
		if (!copy)
			return false;
		std::memcpy(copy, m_Data, bytes);
	}
	// The old pointer is dropped without freeing because it belongs to the caller. From here on
	// the storage owns its copy, or null if it was empty.
	m_Data = copy;
	m_GrowSize = step;
	return true;
}

// An owned block passes to the caller, who must release it with free. The grow size stays, so a
// storage that wrapped external memory still refuses to grow.
void* CUtlStorage::Detach()
{
	void* data = m_Data;
	m_Data = nullptr;
	m_AllocatedCount = 0;
	return data;
}

// The grow size travels with the pointer because it records who owns the block.
void CUtlStorage::Swap(CUtlStorage& other)
{
	std::swap(m_ElementSize, other.m_ElementSize);
	std::swap(m_Data, other.m_Data);
	std::swap(m_AllocatedCount, other.m_AllocatedCount);
	std::swap(m_GrowSize, other.m_GrowSize);
}

void CUtlStorage::Wipe()
{
	if (m_Data && !IsReadOnly())
		std::memset(m_Data, 0, static_cast<size_t>(m_AllocatedCount) * static_cast<size_t>(m_ElementSize));
}

void CUtlStorage::SetGrowthStep(int n)
{
	if (!IsExternal() && n >= 0)
		m_GrowSize = n;
}

bool CUtlBitSet::Resize(int bits)
{
	if (bits < 0)
		return false;
	const int words = Utl_BitSetWordCount(bits);
	const int oldBits = m_BitCount;
	if (words == m_WordCount)
	{
		// An earlier shrink may have left old bits above the size. Going from 40 bits to 35 and
		// back clears bits 3 to 31 of word 1, so the regained bits read 0.
		if (words > 0 && bits >= oldBits)
			Words()[words - 1] &= ~Utl_BitMaskFrom(oldBits);
		m_BitCount = bits;
		return true;
	}
	if (words <= 1)
	{
		// To one inline word, or to none: the first word survives.
		const uint32_t first = m_WordCount > 0 ? Words()[0] : 0u;
		std::free(m_Heap);
		m_Heap = nullptr;
		m_Inline = words == 1 ? first : 0u;
	}
	else
	{
		const uint32_t* old = Words();
		uint32_t* heap;
		if (m_Heap)
			heap = static_cast<uint32_t*>(std::realloc(m_Heap, sizeof(uint32_t) * static_cast<size_t>(words)));
		else
		{
			heap = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(words)));
			if (heap && m_WordCount == 1)
				heap[0] = *old;
		}
		if (!heap)
			return false;
		if (words > m_WordCount)
			std::memset(heap + m_WordCount, 0, sizeof(uint32_t) * static_cast<size_t>(words - m_WordCount));
		m_Heap = heap;
		m_Inline = 0;
	}
	// Taken before m_WordCount changes. After 40 bits, then 35, growing to 100 keeps 2 words, and
	// bits 3 to 31 of word 1 must be cleared below.
	const int keptWords = m_WordCount < words ? m_WordCount : words;
	m_WordCount = words;
	m_BitCount = bits;
	// The tail of the last kept word may hold bits set before an earlier shrink.
	if (bits > oldBits && keptWords > 0 && oldBits < keptWords * 32)
		Words()[oldBits / 32] &= ~Utl_BitMaskFrom(oldBits);
	return true;
}

bool CUtlBitSet::Test(int b) const
{
	if (b < 0 || b >= m_BitCount)
		return false;
	return (Words()[b / 32] >> (b & 31)) & 1u;
}

void CUtlBitSet::Set(int b)
{
	if (b >= 0 && b < m_BitCount)
		Words()[b / 32] |= 1u << (b & 31);
}

void CUtlBitSet::Clear(int b)
{
	if (b >= 0 && b < m_BitCount)
		Words()[b / 32] &= ~(1u << (b & 31));
}

void CUtlBitSet::ClearAll()
{
	if (m_WordCount > 0)
		std::memset(Words(), 0, sizeof(uint32_t) * static_cast<size_t>(m_WordCount));
}

void CUtlBitSet::Free()
{
	std::free(m_Heap);
	m_Heap = nullptr;
	m_Inline = 0;
	m_WordCount = 0;
	m_BitCount = 0;
}

void CUtlBitSet::Print() const
{
	const uint32_t* words = Words();
	// Prints the lowest bit first and whole words, so positions past the bit count show as well.
	for (int w = 0; w < m_WordCount; ++w)
	{
		for (int b = 0; b < 32; ++b)
			std::printf("%d", static_cast<int>((words[w] >> b) & 1u));
		std::printf("\n");
	}
}

void Utl_SwapInts(int* a, int* b)
{
	const int t = *a;
	*a = *b;
	*b = t;
}

void Utl_SwapBytes(unsigned char* a, unsigned char* b)
{
	const unsigned char t = *a;
	*a = *b;
	*b = t;
}

// The shift is done in int, so the cast must drop the upper bits: 0x1234 becomes 0x123412, then
// 0x3412.
uint16_t Utl_ByteSwap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

uint32_t Utl_ByteSwap32(uint32_t v)
{
	return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint64_t Utl_ByteSwap64(uint64_t v)
{
	return (static_cast<uint64_t>(Utl_ByteSwap32(static_cast<uint32_t>(v))) << 32) |
		   Utl_ByteSwap32(static_cast<uint32_t>(v >> 32));
}
