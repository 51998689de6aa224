/*
 * Tests a raw growable block, the typed array that sits on it, a bit set and a few small helpers.
 * The block decides how capacity grows, and whether its memory is owned, borrowed or read-only.
 * The array adds an element count and reports a refused growth as index -1, so its tests lean on
 * the block's rules. The bit set is checked mainly where a resize moves its words between the
 * object and the heap, since bits dropped by shrinking must not come back.
 */
#include "utl_storage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(UtlStorage, NextCountFollowsGrowthRule)
{
	struct Case
	{
		int current, grow, requested, elementSize, expected;
	};
	// Without a grow step the count starts at 32 bytes' worth of elements, rounded up, and doubles
	// until it covers the request: 12-byte elements start at 3, and from 3 a request for 10 passes
	// 6 and ends at 12. A grow step rounds up to its multiple instead, so 11 with step 10 gives
	// 20.
	const Case kCases[] = {
		{0, 0, 1, 4, 8},       {8, 0, 9, 4, 16},         {0, 0, 1, 12, 3},
		{0, 0, 1, 24, 2},      {0, 0, 1, 1, 32},         {0, 0, 1, 0, 256},
		{0, 10, 11, 4, 20},    {0, 10, 20, 4, 20},       {0, 10, 1, 4, 10},
		{0, 0, 33, 64, 64},    {256, 0, 100, 4, 256},    {3, 0, 10, 12, 12},
		// Past the step limit (0x10000000 / 4) the count grows by the limit, not by doubling.
		{0x10000000 / 4, 0, 0x10000000 / 4 + 1, 4, 0x10000000 / 2},
		// Clamped to the byte limit instead of overflowing.
		{0x1FFF0000, 0, 0x1FFFC000, 4, 0x7FFF0000 / 4},
		{0, 0, 0x7FFFFFFF, 1, 0x7FFF0000},
		{0, 1000, 0x7FFFFFFF, 1, 0x7FFF0000},
	};
	// A clamped result can be smaller than the request, as 0x7FFF0000 is for 0x7FFFFFFF, so a
	// caller has to compare the two.
	for (const Case& c : kCases)
		EXPECT_EQ(CUtlStorage::NextCount(c.current, c.grow, c.requested, c.elementSize), c.expected)
			<< c.current << " " << c.grow << " " << c.requested << " " << c.elementSize;
}

TEST(UtlStorage, GrowAndCapacity)
{
	CUtlStorage s(4);
	EXPECT_EQ(s.Data(), nullptr);
	EXPECT_EQ(s.AllocatedCount(), 0);
	ASSERT_TRUE(s.Grow(1));
	EXPECT_EQ(s.AllocatedCount(), 8);
	// The argument is how many elements to add to the allocated count, not a total: 8 + 1 = 9,
	// which doubles 8 to 16.
	ASSERT_TRUE(s.Grow(1));
	EXPECT_EQ(s.AllocatedCount(), 16);
	// EnsureCapacity takes a total and allocates exactly that, 20 and not 32. A smaller total
	// changes nothing.
	ASSERT_TRUE(s.EnsureCapacity(20));
	EXPECT_EQ(s.AllocatedCount(), 20);
	ASSERT_TRUE(s.EnsureCapacity(5));
	EXPECT_EQ(s.AllocatedCount(), 20);
	EXPECT_TRUE(s.HasIndex(19));
	EXPECT_FALSE(s.HasIndex(20));
	EXPECT_FALSE(s.HasIndex(-1));
	s.Wipe();
	for (int i = 0; i < 20 * 4; ++i)
		EXPECT_EQ(s.Data()[i], 0);
	// A request over the byte limit is refused and the block kept.
	unsigned char* before = s.Data();
	// 20 + 0x7FFFFFF0 does not fit an int, so the limit has to hold without relying on a wrapped
	// sum.
	EXPECT_FALSE(s.Grow(0x7FFFFFF0));
	EXPECT_EQ(s.Data(), before);
	EXPECT_EQ(s.AllocatedCount(), 20);

	CUtlStorage stepped(1, 10, 5);
	EXPECT_EQ(stepped.AllocatedCount(), 5);
	// 5 + 6 = 11, rounded up to the next multiple of the step 10. The initial 5 was allocated as
	// given.
	ASSERT_TRUE(stepped.Grow(6));
	EXPECT_EQ(stepped.AllocatedCount(), 20);
}

TEST(UtlStorage, ExternalMemoryIsNeverGrownOrFreed)
{
	int memory[4] = {1, 2, 3, 4};
	CUtlStorage s(sizeof(int), memory, 4);
	EXPECT_TRUE(s.IsExternal());
	EXPECT_FALSE(s.IsReadOnly());
	EXPECT_FALSE(s.Grow(4));
	EXPECT_FALSE(s.EnsureCapacity(8));
	// These three calls must leave borrowed memory alone; freeing or reallocating this stack array
	// would be undefined behaviour.
	s.Purge();
	s.ShrinkTo(2, true);
	s.SetGrowthStep(4);
	EXPECT_EQ(s.Data(), reinterpret_cast<unsigned char*>(memory));
	EXPECT_EQ(s.AllocatedCount(), 4);
	EXPECT_EQ(s.GrowSize(), CUtlStorage::kGrowExternal);

	const int readOnly[2] = {7, 8};
	// A pointer to const makes the storage read-only, which turns the Wipe below into a no-op.
	s.AdoptMemory(readOnly, 2);
	EXPECT_TRUE(s.IsReadOnly());
	s.Wipe();
	EXPECT_EQ(readOnly[0], 7);

	// The elements are copied into a block the storage owns, and from then on it can grow.
	ASSERT_TRUE(s.MakeGrowable(0));
	EXPECT_FALSE(s.IsExternal());
	EXPECT_NE(s.Data(), reinterpret_cast<const unsigned char*>(readOnly));
	EXPECT_EQ(reinterpret_cast<int*>(s.Data())[1], 8);
	ASSERT_TRUE(s.Grow(1));
	EXPECT_GE(s.AllocatedCount(), 3);

	s.UseExternalMemory(memory, 4);
	EXPECT_EQ(s.GrowSize(), CUtlStorage::kGrowExternal);
	// With no elements there is nothing to copy, so the storage becomes growable without a block.
	CUtlStorage empty(sizeof(int), memory, 0);
	ASSERT_TRUE(empty.MakeGrowable(0));
	EXPECT_EQ(empty.Data(), nullptr);

	// Owned memory is left as it is, grow size included.
	CUtlStorage owned(sizeof(int), 0, 4);
	unsigned char* block = owned.Data();
	ASSERT_TRUE(owned.MakeGrowable(10));
	EXPECT_EQ(owned.Data(), block);
	EXPECT_EQ(owned.GrowSize(), 0);
}

TEST(UtlStorage, ShrinkDetachSwap)
{
	CUtlStorage s(1, 0, 32);
	// A count above the current one is ignored; shrinking never enlarges.
	s.ShrinkTo(40, true);
	EXPECT_EQ(s.AllocatedCount(), 32);
	s.ShrinkTo(16, false);
	EXPECT_EQ(s.AllocatedCount(), 16);
	s.ShrinkTo(8, true);
	EXPECT_EQ(s.AllocatedCount(), 8);
	s.ShrinkTo(0, false);
	EXPECT_EQ(s.Data(), nullptr);
	EXPECT_EQ(s.AllocatedCount(), 0);

	CUtlStorage a(1, 0, 4), b(2, 7);
	unsigned char* aData = a.Data();
	// Element size and grow size travel with the block, since its capacity in elements means
	// nothing without them.
	a.Swap(b);
	EXPECT_EQ(a.ElementSize(), 2);
	EXPECT_EQ(a.GrowSize(), 7);
	EXPECT_EQ(a.Data(), nullptr);
	EXPECT_EQ(b.Data(), aData);
	EXPECT_EQ(b.AllocatedCount(), 4);
	// Ownership passes to the caller, who must release the block with std::free; the storage
	// forgets it.
	void* detached = b.Detach();
	EXPECT_EQ(detached, aData);
	EXPECT_EQ(b.Data(), nullptr);
	EXPECT_EQ(b.AllocatedCount(), 0);
	std::free(detached);
}

// Copies the elements in use, leaving out spare capacity.
static std::vector<char> Contents(const CUtlGrowArray<char>& a)
{
	return std::vector<char>(a.At(0), a.At(0) + a.Count());
}

TEST(UtlGrowArray, Insertions)
{
	CUtlGrowArray<char> a;
	EXPECT_EQ(a.Append('a'), 0);
	EXPECT_EQ(a.Append('b'), 1);
	EXPECT_EQ(a.InsertAt(0, 'x'), 0);
	EXPECT_EQ(Contents(a), (std::vector<char>{'x', 'a', 'b'}));
	EXPECT_EQ(a.InsertManyAt(1, 2, "pq"), 1);
	EXPECT_EQ(Contents(a), (std::vector<char>{'x', 'p', 'q', 'a', 'b'}));
	// A position equal to Count appends. With a null source the slot is only made, so just the
	// count is checked.
	EXPECT_EQ(a.InsertManyAt(5, 1, nullptr), 5);
	EXPECT_EQ(a.Count(), 6);
	EXPECT_EQ(a.AppendMany(3), 6);
	EXPECT_EQ(a.Count(), 9);
	// Position 10 would leave a gap after the 9 elements, so it is refused and nothing changes.
	EXPECT_EQ(a.InsertAt(10, 'z'), -1);
	EXPECT_EQ(a.InsertAt(-1, 'z'), -1);
	EXPECT_EQ(a.Count(), 9);
	a.Clear();
	EXPECT_EQ(a.Count(), 0);
	EXPECT_NE(a.Storage().Data(), nullptr);
	a.Purge();
	EXPECT_EQ(a.Storage().Data(), nullptr);
}

TEST(UtlGrowArray, TailAppendsDoubleTheStorage)
{
	CUtlGrowArray<int> a;
	std::vector<int> counts;
	for (int i = 0; i < 1000; ++i)
	{
		ASSERT_EQ(a.Append(i), i);
		// Records each new capacity once, so the list shows when the block was reallocated.
		if (counts.empty() || counts.back() != a.Storage().AllocatedCount())
			counts.push_back(a.Storage().AllocatedCount());
	}
	EXPECT_EQ(counts, (std::vector<int>{8, 16, 32, 64, 128, 256, 512, 1024}));
	for (int i = 0; i < 1000; ++i)
		ASSERT_EQ(a[i], i);
}

TEST(UtlGrowArray, AppendOfOwnElementSurvivesTheMove)
{
	CUtlGrowArray<std::int64_t> a;
	for (int i = 0; i < 8; ++i)
		a.Append(0x1111111100000000ll + i);
	// The block must be full here, or the next append would not move it and the test would prove
	// nothing.
	ASSERT_EQ(a.Count(), a.Storage().AllocatedCount());
	// The argument refers into the block being replaced, so its value must be taken before the old
	// memory goes.
	a.Append(a[3]);
	EXPECT_EQ(a[8], 0x1111111100000003ll);
}

TEST(UtlGrowArray, ExternalStorageRefusesToGrowPastCapacity)
{
	// The array is told of four elements; the two -7 values behind them reveal a write past its
	// end.
	int guard[6] = {0, 0, 0, 0, -7, -7};
	CUtlGrowArray<int> a(guard, 4);
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(a.Append(i + 1), i);
	EXPECT_EQ(a.Append(5), -1);
	EXPECT_EQ(a.InsertAt(0, 5), -1);
	EXPECT_EQ(a.AppendMany(1), -1);
	EXPECT_EQ(a.Count(), 4);
	EXPECT_EQ(guard[4], -7);
	// The refused insert at 0 must not have shifted the elements first.
	EXPECT_EQ(guard[3], 4);

	const int fixed[2] = {1, 2};
	CUtlGrowArray<int> ro;
	ro.Storage().AdoptMemory(fixed, 2);
	// There is room for two and none are in use, so it is the read-only state that refuses.
	EXPECT_EQ(ro.Append(3), -1);
}

TEST(UtlBitSet, ResizeMovesWordsAndClearsNewBits)
{
	CUtlBitSet s;
	ASSERT_TRUE(s.Resize(40));
	EXPECT_EQ(s.WordCount(), 2);
	EXPECT_FALSE(s.IsInline());
	for (int b = 0; b < 40; ++b)
		s.Set(b);
	ASSERT_TRUE(s.Resize(20));
	EXPECT_EQ(s.WordCount(), 1);
	EXPECT_TRUE(s.IsInline());
	EXPECT_TRUE(s.Test(19));
	EXPECT_FALSE(s.Test(20));
	ASSERT_TRUE(s.Resize(40));
	// Bits 20 to 31 shared the surviving word and were set before the shrink, so growing must
	// clear them as well as the new word.
	for (int b = 0; b < 40; ++b)
		EXPECT_EQ(s.Test(b), b < 20) << b;

	// Same word count: shrinking keeps the tail, growing back clears it.
	ASSERT_TRUE(s.Resize(64));
	s.Set(63);
	ASSERT_TRUE(s.Resize(50));
	ASSERT_TRUE(s.Resize(64));
	EXPECT_FALSE(s.Test(63));

	// Heap to heap, then a shrink and a grow across several words.
	ASSERT_TRUE(s.Resize(200));
	s.Set(150);
	s.Set(70);
	// 72 bits end inside the third word: bit 70 stays, bit 150 goes with its word, and the
	// regrowth must clear the rest of the third word and those after it.
	ASSERT_TRUE(s.Resize(72));
	ASSERT_TRUE(s.Resize(300));
	EXPECT_TRUE(s.Test(70));
	for (int b = 72; b < 300; ++b)
		ASSERT_FALSE(s.Test(b)) << b;

	ASSERT_TRUE(s.Resize(0));
	EXPECT_EQ(s.WordCount(), 0);
	EXPECT_TRUE(s.IsInline());
	EXPECT_FALSE(s.Resize(-1));
}

TEST(UtlBitSet, SetClearAndBounds)
{
	CUtlBitSet s;
	s.Resize(33);
	s.Set(0);
	s.Set(32);
	// Bit 33 would fit in the second word, but bounds follow the bit count, not the words.
	s.Set(33);
	s.Set(-1);
	EXPECT_TRUE(s.Test(0));
	EXPECT_TRUE(s.Test(32));
	EXPECT_FALSE(s.Test(33));
	s.Clear(32);
	EXPECT_FALSE(s.Test(32));
	s.ClearAll();
	EXPECT_FALSE(s.Test(0));
	s.Free();
	EXPECT_EQ(s.BitCount(), 0);
}

TEST(UtlBitSet, PrintWritesEachWordLowBitFirst)
{
	CUtlBitSet s;
	s.Resize(33);
	s.Set(1);
	s.Set(32);
	testing::internal::CaptureStdout();
	s.Print();
	std::fflush(stdout);
	const std::string out = testing::internal::GetCapturedStdout();
	// Each word prints all 32 digits on its own line, even though the second has one bit in use.
	EXPECT_EQ(out, "01" + std::string(30, '0') + "\n1" + std::string(31, '0') + "\n");
}

TEST(UtlHelpers, MasksSwapsAndByteOrder)
{
	EXPECT_EQ(Utl_BitSetWordCount(0), 0);
	EXPECT_EQ(Utl_BitSetWordCount(1), 1);
	EXPECT_EQ(Utl_BitSetWordCount(32), 1);
	EXPECT_EQ(Utl_BitSetWordCount(33), 2);
	// The mask keeps bits from n mod 32 upwards. A multiple of 32 gives 0, not all ones, so
	// callers must treat a full last word accordingly.
	EXPECT_EQ(Utl_BitMaskFrom(0), 0u);
	EXPECT_EQ(Utl_BitMaskFrom(64), 0u);
	EXPECT_EQ(Utl_BitMaskFrom(1), 0xFFFFFFFEu);
	EXPECT_EQ(Utl_BitMaskFrom(33), 0xFFFFFFFEu);
	EXPECT_EQ(Utl_BitMaskFrom(31), 0x80000000u);
	int x = 3, y = 9;
	EXPECT_EQ(Utl_Min(&x, &y), 3);
	EXPECT_EQ(Utl_Max(&x, &y), 9);
	Utl_SwapInts(&x, &y);
	EXPECT_EQ(x, 9);
	unsigned char p = 1, q = 2;
	Utl_SwapBytes(&p, &q);
	EXPECT_EQ(p, 2);
	EXPECT_EQ(Utl_ByteSwap16(0x1234), 0x3412);
	EXPECT_EQ(Utl_ByteSwap32(0x12345678u), 0x78563412u);
	EXPECT_EQ(Utl_ByteSwap64(0x0102030405060708ull), 0x0807060504030201ull);
}
