// The byte buffer. Every access to the memory goes through CanRead, CanReadAt
// or CanWrite first, so the get and put positions stay within 0..max put and
// 0..capacity. Text numbers are parsed from a terminated copy, never from the
// buffer's own bytes, which need not be terminated.
#include "utl_byte_buffer.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "str_util.h"

namespace
{
// VPrintf formats into a stack array of this size, so one call can put at most 2047 characters
// plus the terminator.
constexpr int kPrintfSize = 2048;
// PeekNumberText takes an array of 129, which is this value plus one for the terminator; the two
// have to change together.
constexpr int kNumberPeek = 128;
// Only sets how many bytes one CanReadAt window covers while scanning ahead; the result of a scan
// does not depend on it.
constexpr int kScanStep = 128;

// Shortcut for the values 0 to 9 that avoids snprintf. The zeroed struct already supplies the
// terminator; a larger d would give a character that is not a digit.
UtlNumberText Digit(int d)
{
	UtlNumberText t{};
	t.text[0] = static_cast<char>('0' + d);
	t.length = 1;
	return t;
}

template <typename... A>
UtlNumberText FormatNumber(const char* format, A... args)
{
	UtlNumberText t{};
	const int n = std::snprintf(t.text, sizeof(t.text), format, args...);
	// snprintf returns the length it wanted, not the length it stored, so a cut result is clamped
	// to the last index and a failure becomes an empty text.
	t.length = n < 0 ? 0 : (n < static_cast<int>(sizeof(t.text)) ? n : static_cast<int>(sizeof(t.text)) - 1);
	t.text[t.length] = '\0';
	return t;
}

// Reverses the bytes of a number by copying them into an unsigned integer of the same size. This
// lets float and double go through the integer swaps with their bit patterns intact.
template <typename T>
T SwapValue(T v)
{
	static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
	if constexpr (sizeof(T) == 1)
		return v;
	else if constexpr (sizeof(T) == 2)
	{
		uint16_t u;
		std::memcpy(&u, &v, 2);
		u = Utl_ByteSwap16(u);
		std::memcpy(&v, &u, 2);
		return v;
	}
	else if constexpr (sizeof(T) == 4)
	{
		uint32_t u;
		std::memcpy(&u, &v, 4);
		u = Utl_ByteSwap32(u);
		std::memcpy(&v, &u, 4);
		return v;
	}
	else
	{
		uint64_t u;
		std::memcpy(&u, &v, 8);
		u = Utl_ByteSwap64(u);
		std::memcpy(&v, &u, 8);
		return v;
	}
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int ClampToInt(int64_t v) { return v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<int>(v)); }

unsigned int ClampToUInt(uint64_t v) { return v > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(v); }

// The parameter is unsigned because std::tolower is undefined for negative values other than EOF,
// which plain chars above 127 could become.
int ToLower(unsigned char c) { return std::tolower(c); }
}  // namespace

UtlNumberText Utl_FormatInt(int value) { return value >= 0 && value <= 9 ? Digit(value) : FormatNumber("%i", value); }

UtlNumberText Utl_FormatUInt(unsigned int value) { return value <= 9 ? Digit(static_cast<int>(value)) : FormatNumber("%u", value); }

UtlNumberText Utl_FormatInt64(int64_t value)
{
	return value >= 0 && value <= 9 ? Digit(static_cast<int>(value)) : FormatNumber("%lli", static_cast<long long>(value));
}

UtlNumberText Utl_FormatUInt64(uint64_t value)
{
	return value <= 9 ? Digit(static_cast<int>(value)) : FormatNumber("%llu", static_cast<unsigned long long>(value));
}

// Eighteen significant digits are more than the 17 a double needs to read back as the same value.
UtlNumberText Utl_FormatDouble(double value) { return value == 1.0 ? Digit(1) : FormatNumber("%.18g", value); }

// ---- construction and memory --------------------------------------------------

CUtlByteBuffer::CUtlByteBuffer(int growSize, int initialSize, int flags)
	: m_Memory(1, growSize, initialSize), m_Get(0), m_Put(0), m_MaxPut(0), m_TabLevel(0), m_Error(0),
	  m_Flags(static_cast<unsigned char>(flags)), m_GetOverflow(&CUtlByteBuffer::RefuseRead),
	  m_PutOverflow(&CUtlByteBuffer::GrowForWrite)
{
	if (initialSize != 0 && !IsReadOnly())
	{
		// Terminate does nothing while put is not above max put. Starting max put at -1 forces the
		// first terminator into a text buffer, after which max put becomes 0.
		m_MaxPut = -1;
		Terminate();
	}
}

CUtlByteBuffer::CUtlByteBuffer(void* memory, int size, int flags)
	: m_Memory(1, memory, size), m_Get(0), m_Put(0), m_MaxPut(0), m_TabLevel(0), m_Error(0),
	  m_Flags(static_cast<unsigned char>(flags)), m_GetOverflow(&CUtlByteBuffer::RefuseRead),
	  m_PutOverflow(&CUtlByteBuffer::GrowForWrite)
{
	// Read-only memory is taken as already full: all of it is data to read, and no terminator is
	// written.
	if (IsReadOnly())
		m_Put = m_MaxPut = m_Memory.AllocatedCount();
	else
	{
		m_MaxPut = -1;
		Terminate();
	}
}

// The cast is only there to reach the other constructor; the read-only flag it adds makes CanWrite
// refuse every write.
CUtlByteBuffer::CUtlByteBuffer(const void* memory, int size, int flags)
	: CUtlByteBuffer(const_cast<void*>(memory), size, flags | kReadOnly)
{
}

void CUtlByteBuffer::UseExternalMemory(void* memory, int size, int initialPut, int flags)
{
	m_Flags = static_cast<unsigned char>(flags);
	if (IsReadOnly())
	{
		// A read-only buffer treats the whole block as data, so initialPut has no effect here.
		AdoptMemory(memory, size, flags);
		return;
	}
	m_Memory.UseExternalMemory(memory, size);
	const int capacity = m_Memory.AllocatedCount();
	m_Get = 0;
	// Clamped to the block: an initialPut of 300 with 256 bytes starts at 256.
	m_Put = initialPut < 0 ? 0 : (initialPut > capacity ? capacity : initialPut);
	m_Error = 0;
	// Makes Terminate set max put to the starting position and, in text mode, write a 0 there if
	// there is room.
	m_MaxPut = -1;
	Terminate();
}

void CUtlByteBuffer::AdoptMemory(const void* memory, int size, int flags)
{
	m_Memory.AdoptMemory(memory, size);
	m_Flags = static_cast<unsigned char>(flags | kReadOnly);
	m_Get = 0;
	// The whole block counts as data, so reads may go up to its last byte.
	m_Put = m_MaxPut = m_Memory.AllocatedCount();
	m_Error = 0;
}

// Empties the buffer and clears its errors. Text mode, tab level and the overflow handlers stay as
// they were.
void CUtlByteBuffer::Purge()
{
	if (m_Memory.IsExternal())
	{
		// The storage would keep pointing at the caller's memory; start over with owned memory.
		CUtlStorage fresh(1);
		m_Memory.Swap(fresh);
		// The read-only flag described the caller's memory; the fresh storage belongs to the
		// buffer and may be written.
		m_Flags &= static_cast<unsigned char>(~kReadOnly);
	}
	else
		m_Memory.Purge();
	m_Get = m_Put = m_MaxPut = 0;
	m_Error = 0;
}

void* CUtlByteBuffer::Detach()
{
	// External memory is not the buffer's to give away, so the caller gets null for it. Detaching
	// must come before Purge, which would otherwise drop the block being returned. The buffer ends
	// up empty in both cases.
	void* data = m_Memory.IsExternal() ? nullptr : m_Memory.Detach();
	Purge();
	return data;
}

// Exchanges the flags, errors and handlers along with the memory, because the positions and the
// read-only state only make sense for the storage they came with.
void CUtlByteBuffer::Swap(CUtlByteBuffer& other)
{
	m_Memory.Swap(other.m_Memory);
	std::swap(m_Get, other.m_Get);
	std::swap(m_Put, other.m_Put);
	std::swap(m_MaxPut, other.m_MaxPut);
	std::swap(m_TabLevel, other.m_TabLevel);
	std::swap(m_Error, other.m_Error);
	std::swap(m_Flags, other.m_Flags);
	std::swap(m_GetOverflow, other.m_GetOverflow);
	std::swap(m_PutOverflow, other.m_PutOverflow);
}

bool CUtlByteBuffer::TakeOwnership(CUtlStorage& storage)
{
	// Positions count bytes, so storage with larger elements is refused and left untouched.
	if (storage.ElementSize() != 1)
		return false;
	// This is an exchange: the caller's storage receives the buffer's previous memory. The full
	// capacity of the new memory then counts as data, and no terminator is added.
	m_Memory.Swap(storage);
	m_Get = 0;
	m_Put = m_MaxPut = m_Memory.AllocatedCount();
	m_Error = 0;
	return true;
}

bool CUtlByteBuffer::EnsureCapacity(int n)
{
	if (n < 0)
		return false;
	// Text buffers reserve one more byte for the terminator, so 100 wants 101. The sum is 64-bit
	// because n may be INT_MAX.
	const int64_t wanted = static_cast<int64_t>(n) + (IsText() && n > 0 ? 1 : 0);
	if (wanted > kUtlMaxBytes)
		return false;
	if (wanted <= m_Memory.AllocatedCount())
		return true;
	// External memory that is already large enough was accepted above. To get more, it must first
	// become growable storage, which needs the growable flag and writable memory.
	if (m_Memory.IsExternal())
	{
		if (!IsGrowable() || m_Memory.IsReadOnly() || !m_Memory.MakeGrowable(0))
			return false;
	}
	return m_Memory.EnsureCapacity(static_cast<int>(wanted));
}

// Only the flags change. Bytes already in the buffer keep their line ends and no terminator is
// written; ConvertLineEnds does the rewriting.
void CUtlByteBuffer::SetMode(bool text, bool crLf)
{
	m_Flags = static_cast<unsigned char>(text ? (m_Flags | kText) : (m_Flags & ~kText));
	m_Flags = static_cast<unsigned char>(crLf ? (m_Flags | kCrLf) : (m_Flags & ~kCrLf));
}

// A null handler restores the default one, so CanRead and HasRoom can call through the pointers
// without a check.
void CUtlByteBuffer::SetGrowthHandlers(OverflowFunc getOverflow, OverflowFunc putOverflow)
{
	m_GetOverflow = getOverflow ? getOverflow : &CUtlByteBuffer::RefuseRead;
	m_PutOverflow = putOverflow ? putOverflow : &CUtlByteBuffer::GrowForWrite;
}

// Default put handler, reached from HasRoom when the write does not fit. It reports failure only
// through its result; setting the put error is left to CanWrite.
bool CUtlByteBuffer::GrowForWrite(int bytes)
{
	if (bytes < 0 || m_Memory.IsReadOnly())
		return false;
	if (m_Memory.IsExternal() && (!IsGrowable() || !m_Memory.MakeGrowable(0)))
		return false;
	// Only the missing part is requested: put 10 and 8 more bytes in a capacity of 16 asks to grow
	// by 2.
	const int64_t shortfall = static_cast<int64_t>(m_Put) + bytes - m_Memory.AllocatedCount();
	if (shortfall <= 0)
		return true;
	if (static_cast<int64_t>(m_Memory.AllocatedCount()) + shortfall > kUtlMaxBytes)
		return false;
	return m_Memory.Grow(static_cast<int>(shortfall));
}

// Default get handler: there is no source of further bytes, so CanRead turns the refusal into a
// get error.
bool CUtlByteBuffer::RefuseRead(int bytes) { return false; }

// ---- positions and guards -----------------------------------------------------

void CUtlByteBuffer::SetReadPos(int offset, int mode)
{
	// The sum is 64-bit so that a large offset cannot wrap. From the tail the offset counts
	// backwards: max put 100 and offset 10 give 90.
	int64_t pos = offset;
	if (mode == kSeekCurrent)
		pos += m_Get;
	else if (mode == kSeekTail)
		pos = static_cast<int64_t>(m_MaxPut) - offset;
	if (pos < 0 || pos > m_MaxPut)
	{
		// A target outside the data sets the get error and leaves get at the nearer end.
		m_Error |= kGetError;
		m_Get = pos < 0 ? 0 : m_MaxPut;
		return;
	}
	// A seek to a position inside the data clears an earlier get error, so reading can resume
	// after a failed read.
	m_Error &= static_cast<unsigned char>(~kGetError);
	m_Get = static_cast<int>(pos);
}

void CUtlByteBuffer::SetWritePos(int offset, int mode)
{
	int64_t pos = offset;
	if (mode == kSeekCurrent)
		pos += m_Put;
	else if (mode == kSeekTail)
		pos = static_cast<int64_t>(m_MaxPut) - offset;
	// Unlike SetReadPos, a negative target becomes 0 without an error.
	if (pos < 0)
		pos = 0;
	if (pos > m_MaxPut)
	{
		const int64_t gap = pos - m_MaxPut;
		// HasRoom measures from put, so put must stand at the end of the data before the gap is
		// tested. If the gap cannot be filled, put stays here and no error is set.
		m_Put = m_MaxPut;
		if (gap <= kUtlMaxBytes && !IsReadOnly() && (m_Error & kPutError) == 0 && HasRoom(static_cast<int>(gap)))
		{
			// The skipped bytes become readable data, so they are zeroed: max put 10 and a target
			// of 14 clear bytes 10 to 13.
			std::memset(m_Memory.Data() + m_MaxPut, 0, static_cast<size_t>(gap));
			m_Put = static_cast<int>(pos);
		}
		Terminate();
		return;
	}
	// Moving back does not cut the data: max put keeps its value and Terminate leaves the bytes
	// alone.
	m_Put = static_cast<int>(pos);
	Terminate();
}

bool CUtlByteBuffer::CanRead(int n)
{
	// The get error is sticky: after one failed read later ones fail too, until a valid seek or a
	// reset. A caller can therefore read several values and check once.
	if (n < 0 || (m_Error & kGetError) != 0)
		return false;
	const int64_t end = static_cast<int64_t>(m_Get) + n;
	if (end > m_MaxPut)
	{
		m_Error |= kGetError;
		return false;
	}
	if (end <= m_Memory.AllocatedCount())
		return true;
	// The range is tested again after the handler has run, so its success alone does not permit
	// the read.
	if ((this->*m_GetOverflow)(n) && end <= m_Memory.AllocatedCount())
		return true;
	m_Error |= kGetError;
	return false;
}

// Peeking test: the whole range must be present, but a miss neither sets an error nor calls the
// get handler.
bool CUtlByteBuffer::CanReadAhead(int offset, int n) const
{
	if (n < 0 || offset < 0 || (m_Error & kGetError) != 0)
		return false;
	const int64_t end = static_cast<int64_t>(m_Get) + offset + n;
	return end <= m_MaxPut && end <= m_Memory.AllocatedCount();
}

bool CUtlByteBuffer::CanReadAt(int offset, int* n) const
{
	// Shortens the request to what is left instead of refusing it: with 100 bytes of data, get at
	// 90, offset 5 and 128 wanted, *n becomes 5. At the end it becomes 0 and the result is false,
	// without an error.
	const int64_t start = static_cast<int64_t>(m_Get) + offset;
	const int64_t limit = m_MaxPut < m_Memory.AllocatedCount() ? m_MaxPut : m_Memory.AllocatedCount();
	if (offset < 0 || *n < 0 || (m_Error & kGetError) != 0 || start >= limit)
	{
		*n = 0;
		return false;
	}
	if (start + *n > limit)
		*n = static_cast<int>(limit - start);
	return *n != 0;
}

// The put error is sticky as well: once a write has failed, later ones are refused, so no value
// lands after a hole where an earlier one is missing.
bool CUtlByteBuffer::CanWrite(int n)
{
	if ((m_Error & kPutError) != 0)
		return false;
	if (IsReadOnly())
	{
		m_Error |= kPutError;
		return false;
	}
	if (n < 0)
		return false;
	if (HasRoom(n))
		return true;
	m_Error |= kPutError;
	return false;
}

// Sets no error by itself, so that Terminate and SetWritePos can try for room and do without it.
bool CUtlByteBuffer::HasRoom(int n)
{
	if (static_cast<int64_t>(m_Put) + n <= m_Memory.AllocatedCount())
		return true;
	return (this->*m_PutOverflow)(n) && static_cast<int64_t>(m_Put) + n <= m_Memory.AllocatedCount();
}

// Call only after CanWrite(n) has succeeded and the bytes are in place; put moves without a
// further check.
void CUtlByteBuffer::AdvancePut(int n)
{
	m_Put += n;
	Terminate();
}

// A text buffer keeps a 0 after its data so that it reads as a C string; there
// is no terminator when the memory cannot hold one, and that is not an error.
void CUtlByteBuffer::Terminate()
{
	// When put is still inside older data, a 0 here would overwrite a byte of that data, so
	// nothing is written until put passes max put.
	if (m_Put <= m_MaxPut)
		return;
	// The terminator is not counted in max put, and the next write goes over it. HasRoom may move
	// the memory, so Data() is read only afterwards.
	if (IsText() && !IsReadOnly() && (m_Error & kPutError) == 0 && HasRoom(1))
		m_Memory.Data()[m_Put] = 0;
	m_MaxPut = m_Put;
}

// ---- binary and text numbers ------------------------------------------------

template <typename T>
void CUtlByteBuffer::PutBinary(T v)
{
	if (!CanWrite(sizeof(T)))
		return;
	if (NeedsSwap())
		v = SwapValue(v);
	// Copied bytewise because put need not be aligned for T.
	std::memcpy(m_Memory.Data() + m_Put, &v, sizeof(T));
	AdvancePut(sizeof(T));
}

template <typename T>
T CUtlByteBuffer::GetBinary()
{
	// A failed read returns zero, which looks like a stored zero; only the get error tells them
	// apart.
	if (!CanRead(sizeof(T)))
		return T{};
	T v;
	std::memcpy(&v, m_Memory.Data() + m_Get, sizeof(T));
	m_Get += sizeof(T);
	return NeedsSwap() ? SwapValue(v) : v;
}

// Numbers pass through PutTextBytes and so get the tabs at a line start. No separator is added:
// putting 1 and then 2 leaves "12".
void CUtlByteBuffer::PutNumberText(const UtlNumberText& t) { PutTextBytes(t.text, t.length); }

void CUtlByteBuffer::PutSignedChar(signed char v)
{
	// In text mode the value is written as a number, not as a character: 65 becomes "65".
	if (IsText())
		PutNumberText(Utl_FormatInt(v));
	else
		PutBinary(v);
}

void CUtlByteBuffer::PutUnsignedChar(unsigned char v)
{
	if (IsText())
		PutNumberText(Utl_FormatUInt(v));
	else
		PutBinary(v);
}

void CUtlByteBuffer::PutShort(short v)
{
	if (IsText())
		PutNumberText(Utl_FormatInt(v));
	else
		PutBinary(v);
}

void CUtlByteBuffer::PutUnsignedShort(unsigned short v)
{
	if (IsText())
		PutNumberText(Utl_FormatInt(v));
	else
		PutBinary(v);
}

void CUtlByteBuffer::PutInt(int v)
{
	if (IsText())
		PutNumberText(Utl_FormatInt(v));
	else
		PutBinary(v);
}

void CUtlByteBuffer::PutUnsignedInt(unsigned int v)
{
	if (IsText())
		PutNumberText(Utl_FormatUInt(v));
	else
		PutBinary(v);
}

void CUtlByteBuffer::PutInt64(int64_t v)
{
	if (IsText())
		PutNumberText(Utl_FormatInt64(v));
	else
		PutBinary(v);
}

void CUtlByteBuffer::PutUInt64(uint64_t v)
{
	if (IsText())
		PutNumberText(Utl_FormatUInt64(v));
	else
		PutBinary(v);
}

void CUtlByteBuffer::PutFloat(float v)
{
	// Widened to double, the float 0.1 is written as 0.100000001490116119, which reads back as the
	// same float.
	if (IsText())
		PutNumberText(Utl_FormatDouble(static_cast<double>(v)));
	else
		PutBinary(v);
}

void CUtlByteBuffer::PutDouble(double v)
{
	if (IsText())
		PutNumberText(Utl_FormatDouble(v));
	else
		PutBinary(v);
}

// Copies up to 128 bytes from get without moving it. The terminator stops the strto functions,
// which would otherwise run beyond the data. Leading white space counts towards the 128, and text
// beyond that is not seen.
int CUtlByteBuffer::PeekNumberText(char (&text)[129]) const
{
	int n = kNumberPeek;
	const int count = CanReadAt(0, &n) && n > 0 && n <= kNumberPeek ? n : 0;
	if (count > 0)
		std::memcpy(text, m_Memory.Data() + m_Get, static_cast<size_t>(count));
	text[count] = '\0';
	return count;
}

// The number at get as strtoll reads it; no digits is a failed read.
int64_t CUtlByteBuffer::GetTextInteger(int base, bool* ok)
{
	char text[kNumberPeek + 1];
	*ok = false;
	if ((m_Error & kGetError) != 0 || PeekNumberText(text) == 0)
	{
		m_Error |= kGetError;
		return 0;
	}
	char* end = text;
	const long long v = std::strtoll(text, &end, base);
	if (end == text)
	{
		m_Error |= kGetError;
		return 0;
	}
	// Advances by what strtoll used, including leading white space: " 42abc" gives 42 and moves
	// get by 3. On the failure paths above get does not move.
	m_Get += static_cast<int>(end - text);
	*ok = true;
	return v;
}

uint64_t CUtlByteBuffer::GetTextUnsigned(int base, bool* ok)
{
	char text[kNumberPeek + 1];
	*ok = false;
	if ((m_Error & kGetError) != 0 || PeekNumberText(text) == 0)
	{
		m_Error |= kGetError;
		return 0;
	}
	char* end = text;
	// strtoull accepts a minus sign and wraps, so "-1" gives the largest 64-bit value. In base 16
	// a leading 0x is accepted too.
	const unsigned long long v = std::strtoull(text, &end, base);
	if (end == text)
	{
		m_Error |= kGetError;
		return 0;
	}
	m_Get += static_cast<int>(end - text);
	*ok = true;
	return v;
}

double CUtlByteBuffer::GetTextDouble(bool* ok)
{
	char text[kNumberPeek + 1];
	*ok = false;
	if ((m_Error & kGetError) != 0 || PeekNumberText(text) == 0)
	{
		m_Error |= kGetError;
		return 0.0;
	}
	char* end = text;
	// strtod also takes exponents, "inf" and "nan", and its decimal point follows the C locale.
	const double v = std::strtod(text, &end);
	if (end == text)
	{
		m_Error |= kGetError;
		return 0.0;
	}
	m_Get += static_cast<int>(end - text);
	*ok = true;
	return v;
}

signed char CUtlByteBuffer::GetSignedChar()
{
	// The typed getters ignore ok because the text readers also set the get error, which is what
	// callers can check.
	bool ok;
	return IsText() ? static_cast<signed char>(ClampToInt(GetTextInteger(10, &ok))) : GetBinary<signed char>();
}

unsigned char CUtlByteBuffer::GetUnsignedChar()
{
	bool ok;
	return IsText() ? static_cast<unsigned char>(GetTextUnsigned(10, &ok)) : GetBinary<unsigned char>();
}

short CUtlByteBuffer::GetShort()
{
	bool ok;
	return IsText() ? static_cast<short>(ClampToInt(GetTextInteger(10, &ok))) : GetBinary<short>();
}

unsigned short CUtlByteBuffer::GetUnsignedShort()
{
	bool ok;
	return IsText() ? static_cast<unsigned short>(GetTextUnsigned(10, &ok)) : GetBinary<unsigned short>();
}

int CUtlByteBuffer::GetInt()
{
	bool ok;
	// Text beyond the int range saturates: "5000000000" reads as 2147483647.
	return IsText() ? ClampToInt(GetTextInteger(10, &ok)) : GetBinary<int>();
}

int CUtlByteBuffer::GetIntHex()
{
	bool ok;
	// Parsed as unsigned so that all 32-bit patterns fit: "ffffffff" becomes -1.
	return IsText() ? static_cast<int>(ClampToUInt(GetTextUnsigned(16, &ok))) : GetBinary<int>();
}

unsigned int CUtlByteBuffer::GetUnsignedInt()
{
	bool ok;
	return IsText() ? ClampToUInt(GetTextUnsigned(10, &ok)) : GetBinary<unsigned int>();
}

int64_t CUtlByteBuffer::GetInt64()
{
	bool ok;
	return IsText() ? GetTextInteger(10, &ok) : GetBinary<int64_t>();
}

uint64_t CUtlByteBuffer::GetUInt64()
{
	bool ok;
	return IsText() ? GetTextUnsigned(10, &ok) : GetBinary<uint64_t>();
}

float CUtlByteBuffer::GetFloat()
{
	bool ok;
	return IsText() ? static_cast<float>(GetTextDouble(&ok)) : GetBinary<float>();
}

double CUtlByteBuffer::GetDouble()
{
	bool ok;
	return IsText() ? GetTextDouble(&ok) : GetBinary<double>();
}

// ---- bytes and text -----------------------------------------------------------

void CUtlByteBuffer::PutRaw(const void* bytes, int n)
{
	// All or nothing: either the n bytes fit or none are stored. It adds no tabs, which is why the
	// quoting and line-end code uses it.
	if (n <= 0 || !CanWrite(n))
		return;
	std::memmove(m_Memory.Data() + m_Put, bytes, static_cast<size_t>(n));
	AdvancePut(n);
}

void CUtlByteBuffer::Put(const void* bytes, int n)
{
	if (bytes)
		PutRaw(bytes, n);
}

void CUtlByteBuffer::Get(void* out, int n)
{
	if (n <= 0)
		return;
	if (!CanRead(n))
	{
		// A short read delivers no partial data; the output is cleared in full and get stays where
		// it was.
		std::memset(out, 0, static_cast<size_t>(n));
		return;
	}
	std::memcpy(out, m_Memory.Data() + m_Get, static_cast<size_t>(n));
	m_Get += n;
}

// Takes whatever is left, up to n, and returns that count. Reaching the end is not an error,
// unlike in Get.
int CUtlByteBuffer::ReadUpTo(void* out, int n)
{
	if (!CanReadAt(0, &n))
		return 0;
	std::memcpy(out, m_Memory.Data() + m_Get, static_cast<size_t>(n));
	m_Get += n;
	return n;
}

void CUtlByteBuffer::PutChar(char c)
{
	if (IsText() && LastWasNewline())
		WriteIndent();
	PutRaw(&c, 1);
}

// Reads one raw byte even in text mode; white space is not skipped.
char CUtlByteBuffer::GetChar() { return GetBinary<char>(); }

void CUtlByteBuffer::WriteIndent()
{
	if ((m_Flags & kNoAutoTabs) != 0)
		return;
	for (int i = 0; i < m_TabLevel; ++i)
		PutRaw("\t", 1);
}

// Text with the automatic tabs: before it when a line has just ended, and
// after each newline inside it but not after a final one.
void CUtlByteBuffer::PutTextBytes(const char* text, int n)
{
	if (n <= 0)
		return;
	if (m_TabLevel == 0 || (m_Flags & kNoAutoTabs) != 0)
	{
		PutRaw(text, n);
		return;
	}
	if (LastWasNewline())
		WriteIndent();
	int start = 0;
	for (int i = 0; i < n; ++i)
	{
		// With one tab level, "a\nb\n" is stored as "a\n\tb\n". The last newline gets no tab here
		// because the next text adds its own, using the tab level in force by then.
		if (text[i] != '\n' || i + 1 == n)
			continue;
		PutRaw(text + start, i + 1 - start);
		WriteIndent();
		start = i + 1;
	}
	PutRaw(text + start, n - start);
}

void CUtlByteBuffer::PutString(const char* text)
{
	if (IsText())
	{
		// In text mode no 0 byte is stored as part of the data, and null writes nothing.
		if (text)
			PutTextBytes(text, static_cast<int>(std::strlen(text)));
		return;
	}
	if (!text)
	{
		// In binary mode null is stored as an empty string, so a matching GetString still finds
		// one.
		PutRaw("", 1);
		return;
	}
	PutRaw(text, static_cast<int>(std::strlen(text)) + 1);
}

void CUtlByteBuffer::Printf(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	VPrintf(format, args);
	va_end(args);
}

void CUtlByteBuffer::VPrintf(const char* format, va_list args)
{
	char text[kPrintfSize];
	Str_VFormat(text, sizeof(text), format, args);
	// Going through PutString gives text the automatic tabs and, in a binary buffer, stores the
	// closing 0 as well.
	PutString(text);
}

// Text: after white space, up to the next white space or 0 byte; binary: up to
// the 0 byte. The end of the data also ends a string (terminated = false).
bool CUtlByteBuffer::PeekString(int* start, int* length, bool* terminated) const
{
	const int offset = IsText() ? SkipWhitespaceAhead(0) : 0;
	int pos = offset;
	for (;;)
	{
		int n = kScanStep;
		if (!CanReadAt(pos, &n))
		{
			*start = offset;
			*length = pos - offset;
			*terminated = false;
			// Running out of data counts as a string only if a character was found. An empty
			// string is accepted only when a real 0 byte ends it.
			return pos > offset;
		}
		for (int i = 0; i < n; ++i)
		{
			const unsigned char c = At(pos + i);
			if (c == 0 || (IsText() && Str_IsSpace(c)))
			{
				*start = offset;
				*length = pos + i - offset;
				*terminated = true;
				return true;
			}
		}
		pos += n;
	}
}

int CUtlByteBuffer::StringLengthAhead() const
{
	int start, length;
	bool terminated;
	if (!PeekString(&start, &length, &terminated))
		return 0;
	// One is added for the terminator, so the result is a fitting max for GetString; 0 means there
	// is no string.
	return length + 1;
}

bool CUtlByteBuffer::GetString(char* out, int max)
{
	int start, length;
	bool terminated;
	if (!PeekString(&start, &length, &terminated))
	{
		if (out && max > 0)
			out[0] = '\0';
		m_Error |= kGetError;
		return false;
	}
	if (out && max > 0)
	{
		// The copy is cut to the output, but get still passes the whole string: "hello" with max 4
		// gives "hel", and the rest is gone.
		const int copied = length < max - 1 ? length : max - 1;
		std::memcpy(out, m_Memory.Data() + m_Get + start, static_cast<size_t>(copied));
		out[copied] = '\0';
	}
	// The ending byte is consumed too. In text mode that may be a newline, so a following GetLine
	// starts on the next line.
	m_Get += start + length + (terminated ? 1 : 0);
	return true;
}

// Returns a pointer into the buffer's own memory, so it lasts only as long as that memory stays in
// place and unchanged. Text mode is refused because words there end in white space, not in a 0. A
// refusal sets no error.
const char* CUtlByteBuffer::GetStringPointer()
{
	if (IsText())
		return nullptr;
	int start, length;
	bool terminated;
	// Without a 0 byte in the data the caller would read past its end, so such a string is not
	// handed out.
	if (!PeekString(&start, &length, &terminated) || !terminated)
		return nullptr;
	const char* text = reinterpret_cast<const char*>(m_Memory.Data() + m_Get);
	m_Get += length + 1;
	return text;
}

bool CUtlByteBuffer::GetLine(char* out, int size)
{
	if (out && size > 0)
		out[0] = '\0';
	if (!IsText())
		return false;
	// Skips blank lines as well as indentation: "\n  ab\r\ncd" gives "ab".
	SkipWhitespace();
	int n = 1;
	if (!CanReadAt(0, &n))
	{
		m_Error |= kGetError;
		return false;
	}
	int stored = 0;
	for (;;)
	{
		n = 1;
		if (!CanReadAt(0, &n))
			break;
		const unsigned char c = At(0);
		++m_Get;
		if (c == '\n' || c == 0)
			break;
		if (c == '\r')
			continue;
		// Characters that do not fit are dropped but still consumed, so the next call starts on a
		// new line.
		if (out && stored < size - 1)
			out[stored++] = static_cast<char>(c);
	}
	if (out && size > 0)
		out[stored] = '\0';
	return true;
}

// Works in offsets from get and moves nothing. It returns the first offset that is not white
// space, or the end of the data; in binary mode the offset comes back unchanged.
int CUtlByteBuffer::SkipWhitespaceAhead(int offset) const
{
	if (!IsText())
		return offset;
	for (;;)
	{
		int n = kScanStep;
		if (!CanReadAt(offset, &n))
			return offset;
		for (int i = 0; i < n; ++i)
			if (!Str_IsSpace(At(offset + i)))
				return offset + i;
		offset += n;
	}
}

bool CUtlByteBuffer::MatchAhead(int offset, const char* text, int n) const
{
	if (!text || !CanReadAhead(offset, n))
		return false;
	return std::memcmp(m_Memory.Data() + m_Get + offset, text, static_cast<size_t>(n)) == 0;
}

void CUtlByteBuffer::SkipWhitespace()
{
	if (IsText() && (m_Error & kGetError) == 0)
		m_Get += SkipWhitespaceAhead(0);
}

// Get must already stand on the slashes, since no white space is skipped. The newline is consumed
// with the comment, and the end of the data closes it too.
bool CUtlByteBuffer::SkipLineComment()
{
	if (!IsText() || !MatchAhead(0, "//", 2))
		return false;
	m_Get += 2;
	for (;;)
	{
		int n = 1;
		if (!CanReadAt(0, &n))
			return true;
		if (At(0) == '\n')
		{
			++m_Get;
			return true;
		}
		++m_Get;
	}
}

// ---- delimited text -----------------------------------------------------------

void CUtlByteBuffer::WriteEscapedChar(const CUtlCharConversion* table, char c)
{
	if (!IsText() || !table)
	{
		PutChar(c);
		return;
	}
	// A length of 0 means the table has no replacement for the character, which then goes out as
	// it is.
	const int length = table->ReplacementLength(c);
	if (length == 0)
	{
		PutChar(c);
		return;
	}
	// The escape character goes through PutChar to receive a line's tabs; the replacement is put
	// raw so that nothing comes between the two.
	PutChar(table->EscapeChar());
	PutRaw(table->Replacement(c), length);
}

// The characters between the delimiters are written as they stand: automatic
// tabs after a raw newline would change the string.
void CUtlByteBuffer::WriteQuotedString(const CUtlCharConversion* table, const char* text)
{
	if (!IsText() || !table)
	{
		PutString(text);
		return;
	}
	// PutRaw adds no tabs, so the indentation before the opening delimiter has to be written here.
	if (LastWasNewline())
		WriteIndent();
	PutRaw(table->Delimiter(), table->DelimiterLength());
	for (const char* p = text ? text : ""; *p; ++p)
	{
		const int length = table->ReplacementLength(*p);
		if (length == 0)
			PutRaw(p, 1);
		else
		{
			const char escape = table->EscapeChar();
			PutRaw(&escape, 1);
			PutRaw(table->Replacement(*p), length);
		}
	}
	PutRaw(table->Delimiter(), table->DelimiterLength());
}

char CUtlByteBuffer::ReadEscapedChar(const CUtlCharConversion* table)
{
	const char c = GetChar();
	if (!IsText() || !table || !IsValid() || c != table->EscapeChar())
		return c;
	// length goes in as the number of bytes that may be examined, cut at the end of the data, and
	// comes back as the number the escape used.
	int length = table->MaxReplacementLength();
	if (!CanReadAt(0, &length))
		return c;
	const char decoded = table->DecodeEscape(reinterpret_cast<const char*>(m_Memory.Data() + m_Get), &length);
	// An escape that decodes to nothing keeps the escape character; what follows is read as it stands.
	if (length <= 0)
		return c;
	m_Get += length;
	return decoded;
}

bool CUtlByteBuffer::ReadQuotedString(const CUtlCharConversion* table, char* out, int max)
{
	if (!IsText() || !table)
		return GetString(out, max > 0 ? max : INT_MAX);
	if (max < 0)
		out = nullptr;
	if (out)
		out[0] = '\0';
	SkipWhitespace();
	const int delimiterLength = table->DelimiterLength();
	// A missing opening delimiter returns false without an error, but the white space before it
	// has already been skipped.
	if (!MatchAhead(0, table->Delimiter(), delimiterLength))
		return false;
	m_Get += delimiterLength;
	// With max 8 up to 7 characters are stored. A max of 0 sets no practical limit, so the caller
	// must know the output is large enough; a negative max reads past the string without storing
	// it.
	const int limit = max > 0 ? max - 1 : INT_MAX;
	int stored = 0;
	bool closed = false;
	while (IsValid())
	{
		// Tested only between whole characters: an escaped delimiter is consumed by
		// ReadEscapedChar and so does not close the string.
		if (MatchAhead(0, table->Delimiter(), delimiterLength))
		{
			m_Get += delimiterLength;
			closed = true;
			break;
		}
		int n = 1;
		if (!CanReadAt(0, &n))
		{
			// Data that ends before the closing delimiter is a get error; the output keeps what
			// was read so far and the result is false.
			m_Error |= kGetError;
			break;
		}
		const char c = ReadEscapedChar(table);
		if (out && stored < limit)
			out[stored++] = c;
	}
	if (out)
		out[stored] = '\0';
	return closed;
}

// Walks the string as ReadQuotedString does, without moving get, so the two must agree on how
// escapes and delimiters are recognised.
int CUtlByteBuffer::QuotedLengthAhead(const CUtlCharConversion* table, bool decoded) const
{
	if (!IsText() || !table)
		return StringLengthAhead();
	const int delimiterLength = table->DelimiterLength();
	const int first = SkipWhitespaceAhead(0);
	if (!MatchAhead(first, table->Delimiter(), delimiterLength))
		return 0;
	int offset = first + delimiterLength;
	int characters = 0;
	for (;;)
	{
		if (MatchAhead(offset, table->Delimiter(), delimiterLength))
		{
			offset += delimiterLength;
			break;
		}
		int n = 1;
		if (!CanReadAt(offset, &n))
			break;
		const char c = static_cast<char>(At(offset));
		++offset;
		++characters;
		if (c != table->EscapeChar())
			continue;
		int length = table->MaxReplacementLength();
		if (!CanReadAt(offset, &length))
			continue;
		table->DecodeEscape(reinterpret_cast<const char*>(m_Memory.Data() + m_Get + offset), &length);
		if (length > 0)
			offset += length;
	}
	// With quotes as delimiters and a backslash escape, "a\"b" gives 4 decoded (three characters
	// and the terminator) and 7 otherwise (six bytes with delimiters, plus one). Leading white
	// space is not counted.
	return decoded ? characters + 1 : offset - first + 1;
}

bool CUtlByteBuffer::FindString(const char* text)
{
	if (!text || (m_Error & kGetError) != 0)
		return false;
	const int n = static_cast<int>(std::strlen(text));
	const int limit = m_MaxPut < m_Memory.AllocatedCount() ? m_MaxPut : m_Memory.AllocatedCount();
	const unsigned char* data = m_Memory.Data();
	// Compares without regard to case. On a match get ends up just after the text; otherwise it
	// stays put and no error is set. An empty text matches at once.
	for (int i = m_Get; i + n <= limit; ++i)
	{
		int k = 0;
		while (k < n && ToLower(data[i + k]) == ToLower(static_cast<unsigned char>(text[k])))
			++k;
		if (k == n)
		{
			m_Get = i + n;
			return true;
		}
	}
	return false;
}

bool CUtlByteBuffer::ParseToken(const char* startText, const char* endText, char* out, int size)
{
	if (out && size > 0)
		out[0] = '\0';
	if (!endText || !*endText || (m_Error & kGetError) != 0)
		return false;
	const int startGet = m_Get;
	// Puts get back where it started, so a caller can try another pattern at the same place.
	auto fail = [&]() {
		m_Get = startGet;
		if (out && size > 0)
			out[0] = '\0';
		return false;
	};
	SkipWhitespace();
	for (const char* p = startText ? startText : ""; *p; ++p)
	{
		// White space in the start text matches any amount in the buffer, including none.
		if (Str_IsSpace(static_cast<unsigned char>(*p)))
		{
			SkipWhitespace();
			continue;
		}
		int n = 1;
		if (!CanReadAt(0, &n) || ToLower(At(0)) != ToLower(static_cast<unsigned char>(*p)))
			return fail();
		++m_Get;
	}
	SkipWhitespace();
	const int tokenStart = m_Get;
	if (!FindString(endText))
		return fail();
	const int afterEnd = m_Get;
	// For "key = value ;" with start "key =" and end ";", tokenStart is 6 and afterEnd 13, so
	// count is 6; trimming the final space leaves "value".
	int count = afterEnd - static_cast<int>(std::strlen(endText)) - tokenStart;
	if (out && size > 0)
	{
		// Cutting the token to the output size does not affect get, which stays after the end
		// text.
		if (count > size - 1)
			count = size - 1;
		while (count > 0 && Str_IsSpace(m_Memory.Data()[tokenStart + count - 1]))
			--count;
		if (count > 0)
			std::memcpy(out, m_Memory.Data() + tokenStart, static_cast<size_t>(count));
		out[count > 0 ? count : 0] = '\0';
	}
	return true;
}

int CUtlByteBuffer::Scanf(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	const int n = VScanf(format, args);
	va_end(args);
	return n;
}

int CUtlByteBuffer::VScanf(const char* format, va_list args)
{
	if (!IsText() || !IsValid() || !format)
		return 0;
	int stored = 0;
	for (const char* f = format; *f; ++f)
	{
		// Running out of data while any format is left is a get error, even if only white space
		// remains in it; the count so far is still returned.
		if (m_Get >= m_MaxPut)
		{
			m_Error |= kGetError;
			break;
		}
		const char c = *f;
		if (Str_IsSpace(static_cast<unsigned char>(c)))
		{
			SkipWhitespace();
			continue;
		}
		if (c != '%')
		{
			int n = 1;
			// A literal that differs ends the scan without consuming the byte and without an
			// error.
			if (!CanReadAt(0, &n) || At(0) != static_cast<unsigned char>(c))
				break;
			++m_Get;
			continue;
		}
		bool ok = false;
		switch (*++f)
		{
		case 'c':
			*va_arg(args, char*) = GetChar();
			ok = IsValid();
			break;
		case 'd':
		case 'i':
		{
			// Both %d and %i are decimal here. For "%d,%d" on "3,x" the first value is stored, the
			// second fails, and the result is 1.
			const int64_t v = GetTextInteger(10, &ok);
			if (ok)
				*va_arg(args, int*) = ClampToInt(v);
			break;
		}
		case 'x':
		case 'u':
		{
			const uint64_t v = GetTextUnsigned(*f == 'x' ? 16 : 10, &ok);
			if (ok)
				*va_arg(args, unsigned int*) = ClampToUInt(v);
			break;
		}
		case 'f':
		{
			const double v = GetTextDouble(&ok);
			if (ok)
				*va_arg(args, float*) = static_cast<float>(v);
			break;
		}
		case 's':
		{
			// %s takes two arguments, the output and then its size as an int, so a format cannot
			// be passed unchanged to the standard sscanf.
			char* out = va_arg(args, char*);
			const int size = va_arg(args, int);
			ok = size > 0 && GetString(out, size);
			break;
		}
		// Unknown conversions end the scan. A '%' at the end of the format also lands here, and
		// leaving the loop keeps f from stepping past the terminator.
		default:
			break;
		}
		if (!ok)
			break;
		++stored;
	}
	return stored;
}

// ---- line ends ----------------------------------------------------------------

bool CUtlByteBuffer::ConvertLineEnds(CUtlByteBuffer& other)
{
	// Converts into the other buffer, whose own line-end flag selects the direction; with equal
	// flags there is nothing to convert.
	if (&other == this || !IsText() || !other.IsText())
		return false;
	const bool fromCrLf = (m_Flags & kCrLf) != 0;
	if (fromCrLf == ((other.m_Flags & kCrLf) != 0))
		return false;
	const int count = m_MaxPut < m_Memory.AllocatedCount() ? m_MaxPut : m_Memory.AllocatedCount();
	// Purge keeps the text and line-end flags, so the direction chosen above still holds. External
	// memory in the other buffer is replaced by owned memory.
	other.Purge();
	if (!other.EnsureCapacity(count))
		return false;
	const unsigned char* data = m_Memory.Data();
	int getDelta = 0;
	int putDelta = 0;
	int start = 0;
	for (int i = 0; i < count; ++i)
	{
		if (fromCrLf)
		{
			// Only a full "\r\n" pair is converted; a lone '\r' is copied as it stands.
			if (data[i] != '\r' || i + 1 >= count || data[i + 1] != '\n')
				continue;
			other.PutRaw(data + start, i - start);
			other.PutRaw("\n", 1);
			start = i + 2;
			// A position at or after the removed '\r''s '\n' moves back one.
			if (m_Get >= i + 1)
				--getDelta;
			if (m_Put >= i + 1)
				--putDelta;
			++i;
		}
		else
		{
			if (data[i] != '\n')
				continue;
			other.PutRaw(data + start, i - start);
			other.PutRaw("\r\n", 2);
			start = i + 1;
			// A position after the newline moves forward by the added '\r': in "a\nb" get 2
			// becomes 3, still at 'b'. A position on the newline itself stays before the pair.
			if (m_Get >= i + 1)
				++getDelta;
			if (m_Put >= i + 1)
				++putDelta;
		}
	}
	other.PutRaw(data + start, count - start);
	// The source positions are shifted only now, when all the data is in place, because a seek
	// beyond it would fail or add zeros.
	other.SetReadPos(m_Get + getDelta);
	other.SetWritePos(m_Put + putDelta);
	return other.IsValid();
}

// ---- bit sets -------------------------------------------------------------------

bool Utl_WriteBitSet(CUtlByteBuffer& buffer, const CUtlBitSet& bits)
{
	const int words = bits.WordCount();
	// Text numbers need a separator to read back as separate words.
	const bool text = buffer.IsText();
	// Twelve bytes hold the longest word in text: a sign, ten digits and the space. The result may
	// be ignored because each put makes its own room or sets the put error.
	buffer.EnsureCapacity(buffer.TellPut() + words * (text ? 12 : 4));
	for (int w = 0; w < words; ++w)
	{
		// The word count is not stored. A word with its top bit set is written as a negative
		// number, which the reader's cast turns back into the same bits.
		buffer.PutInt(static_cast<int>(bits.Word(w)));
		if (text)
			buffer.PutChar(' ');
	}
	return buffer.IsValid();
}

bool Utl_ReadBitSet(CUtlByteBuffer& buffer, CUtlBitSet& bits)
{
	// The set must already have the size it was written with, since its word count decides how
	// much is read. After a failed read the remaining words become 0, so the result must be
	// checked.
	for (int w = 0; w < bits.WordCount(); ++w)
		bits.SetWord(w, static_cast<uint32_t>(buffer.GetInt()));
	return buffer.IsValid();
}
