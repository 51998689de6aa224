// Raw element storage with the module's growth rule, a growable array of
// trivially copyable elements on top of it, and a bit set with one inline word.
// Memory comes from the process heap; external memory is never freed or grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// No block or text of the utility layer is longer than this many bytes.
constexpr int64_t kUtlMaxBytes = 0x7FFF0000;

class CUtlStorage
{
public:
	static constexpr int kGrowExternal = -1;
	static constexpr int kGrowExternalReadOnly = -2;

	CUtlStorage(int elementSize, int growSize = 0, int initialCount = 0);
	CUtlStorage(int elementSize, void* memory, int count);
	CUtlStorage(int elementSize, const void* memory, int count);
	~CUtlStorage();
	CUtlStorage(const CUtlStorage&) = delete;
	CUtlStorage& operator=(const CUtlStorage&) = delete;

	// The count that holds `requested` elements: rounded up to a multiple of a
	// positive grow size, else doubled from `current`; never more than the
	// byte limit allows, so a result below `requested` means the request is too big.
	static int NextCount(int current, int growSize, int requested, int elementSize);

	bool IsExternal() const { return m_GrowSize < 0; }
	bool IsReadOnly() const { return m_GrowSize == kGrowExternalReadOnly; }
	bool HasIndex(int i) const { return i >= 0 && i < m_AllocatedCount; }

	// Returns false and keeps the old block when the memory is external, the
	// request is over the limit or the heap refuses.
	bool Grow(int n);
	bool EnsureCapacity(int n);

	void Purge();
	void ShrinkTo(int n, bool reallocate);
	void UseExternalMemory(void* memory, int count);
	void AdoptMemory(const void* memory, int count);
	// Returns false and leaves the external memory wrapped when the copy cannot be allocated.
	bool MakeGrowable(int growSize);
	void* Detach();
	void Swap(CUtlStorage& other);
	void Wipe();
	// Owned memory only: a negative step would make the storage treat its own block as external.
	void SetGrowthStep(int n);

	int ElementSize() const { return m_ElementSize; }
	int AllocatedCount() const { return m_AllocatedCount; }
	int GrowSize() const { return m_GrowSize; }
	unsigned char* Data() const { return m_Data; }

private:
	bool Resize(int count);

	int m_ElementSize;
	unsigned char* m_Data;
	int m_AllocatedCount;
	int m_GrowSize;
};

// Elements move with block moves, so only trivially copyable types are allowed.
template <typename T>
class CUtlGrowArray
{
	static_assert(std::is_trivially_copyable_v<T>, "elements are moved bytewise");

public:
	explicit CUtlGrowArray(int growSize = 0, int initialCount = 0)
		: m_Storage(sizeof(T), growSize, initialCount), m_Count(0) {}
	// Wraps caller memory: the array never grows past `capacity` elements.
	CUtlGrowArray(T* memory, int capacity) : m_Storage(sizeof(T), memory, capacity), m_Count(0) {}

	int Count() const { return m_Count; }
	CUtlStorage& Storage() { return m_Storage; }
	const CUtlStorage& Storage() const { return m_Storage; }

	T* At(int index) { return reinterpret_cast<T*>(m_Storage.Data()) + index; }
	const T* At(int index) const { return reinterpret_cast<const T*>(m_Storage.Data()) + index; }
	T& operator[](int index) { return *At(index); }
	const T& operator[](int index) const { return *At(index); }

	// Each insertion returns -1 and changes nothing when the storage cannot hold the result.
	int Append(const T& value) { return InsertAt(m_Count, value); }

	int InsertAt(int index, const T& value)
	{
		// The value may live in this array; copy it before the storage moves.
		const T copy = value;
		if (!OpenGap(index, 1))
			return -1;
		*At(index) = copy;
		return index;
	}

	int InsertManyAt(int index, int n, const T* values)
	{
		if (!OpenGap(index, n))
			return -1;
		if (values)
			std::memcpy(At(index), values, sizeof(T) * static_cast<size_t>(n));
		return index;
	}

	int AppendMany(int n)
	{
		const int first = m_Count;
		return OpenGap(first, n) ? first : -1;
	}

	// Opens n places at index (0..count): the elements from index on move up by n.
	bool OpenGap(int index, int n)
	{
		if (index < 0 || index > m_Count || n < 0 || m_Storage.IsReadOnly())
			return false;
		if (static_cast<int64_t>(m_Count) + n > kUtlMaxBytes / static_cast<int64_t>(sizeof(T)))
			return false;
		const int needed = m_Count + n;
		if (needed > m_Storage.AllocatedCount() && !m_Storage.Grow(needed - m_Storage.AllocatedCount()))
			return false;
		if (n > 0 && index < m_Count)
			std::memmove(At(index + n), At(index), sizeof(T) * static_cast<size_t>(m_Count - index));
		m_Count = needed;
		return true;
	}

	void Clear() { m_Count = 0; }
	void Purge()
	{
		m_Count = 0;
		m_Storage.Purge();
	}

private:
	CUtlStorage m_Storage;
	int m_Count;
};

inline int Utl_BitSetWordCount(int bits) { return static_cast<int>((static_cast<int64_t>(bits) + 31) / 32); }
// Bits (b mod 32) and above of one word; 0 when b is a multiple of 32.
inline uint32_t Utl_BitMaskFrom(int b) { return (b & 31) ? ~0u << (b & 31) : 0u; }

class CUtlBitSet
{
public:
	CUtlBitSet() = default;
	~CUtlBitSet() { Free(); }
	CUtlBitSet(const CUtlBitSet&) = delete;
	CUtlBitSet& operator=(const CUtlBitSet&) = delete;

	// Returns false and keeps the set unchanged when the heap refuses.
	bool Resize(int bits);
	bool Test(int b) const;
	void Set(int b);
	void Clear(int b);
	// Sets every word to zero, keeping the size.
	void ClearAll();
	void Free();
	void Print() const;

	int BitCount() const { return m_BitCount; }
	int WordCount() const { return m_WordCount; }
	// Word w (0..word count - 1) as a whole; out-of-range words read 0 and are not written.
	uint32_t Word(int w) const { return w >= 0 && w < m_WordCount ? Words()[w] : 0u; }
	void SetWord(int w, uint32_t value)
	{
		if (w >= 0 && w < m_WordCount)
			Words()[w] = value;
	}
	bool IsInline() const { return m_Heap == nullptr; }

private:
	uint32_t* Words() { return m_Heap ? m_Heap : &m_Inline; }
	const uint32_t* Words() const { return m_Heap ? m_Heap : &m_Inline; }

	int m_BitCount = 0;
	int m_WordCount = 0;
	uint32_t m_Inline = 0;
	uint32_t* m_Heap = nullptr;
};

inline int Utl_Min(const int* a, const int* b) { return *a < *b ? *a : *b; }
inline int Utl_Max(const int* a, const int* b) { return *a > *b ? *a : *b; }
void Utl_SwapInts(int* a, int* b);
void Utl_SwapBytes(unsigned char* a, unsigned char* b);
uint16_t Utl_ByteSwap16(uint16_t v);
uint32_t Utl_ByteSwap32(uint32_t v);
uint64_t Utl_ByteSwap64(uint64_t v);
