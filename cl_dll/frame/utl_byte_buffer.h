// CUtlByteBuffer: one byte array with a get and a put position, read and
// written as binary data or as text (numbers, delimited and escaped strings,
// automatic tabs, CR-LF ends). It owns growable memory or wraps the caller's,
// which it never frees. Reads never pass the max put; a failed read sets get
// error bit 2 and yields 0, a failed write sets put error bit 1 and writes nothing.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "utl_char_conversion.h"
#include "utl_storage.h"

// The text form of one number as the byte buffer writes it, terminated.
struct UtlNumberText
{
	char text[28];
	int length;
};

UtlNumberText Utl_FormatInt(int value);
UtlNumberText Utl_FormatUInt(unsigned int value);
UtlNumberText Utl_FormatInt64(int64_t value);
UtlNumberText Utl_FormatUInt64(uint64_t value);
// "%.18g"; a float is written through this as a double.
UtlNumberText Utl_FormatDouble(double value);

class CUtlByteBuffer
{
public:
	enum Flags : unsigned char
	{
		kText = 0x01,
		kAllowGrowExternal = 0x02,  // external memory is copied into owned memory when it overflows
		kCrLf = 0x04,
		kReadOnly = 0x08,
		kNoAutoTabs = 0x10,
		kLittleEndian = 0x20,
		kBigEndian = 0x40,
	};
	enum Errors : unsigned char
	{
		kPutError = 0x01,
		kGetError = 0x02,
	};
	enum SeekMode
	{
		kSeekHead = 0,
		kSeekCurrent = 1,
		kSeekTail = 2,  // counts back from the max put
	};
	// Asked for `bytes` more than the memory holds; true when they are there now.
	using OverflowFunc = bool (CUtlByteBuffer::*)(int bytes);

	CUtlByteBuffer(int growSize = 0, int initialSize = 0, int flags = 0);
	CUtlByteBuffer(void* memory, int size, int flags);
	CUtlByteBuffer(const void* memory, int size, int flags);
	CUtlByteBuffer(const CUtlByteBuffer&) = delete;
	CUtlByteBuffer& operator=(const CUtlByteBuffer&) = delete;

	void UseExternalMemory(void* memory, int size, int initialPut, int flags);
	// Wraps read-only memory holding `size` bytes of data.
	void AdoptMemory(const void* memory, int size, int flags);
	// Frees owned memory, forgets external memory and resets the positions.
	void Purge();
	// The owned memory, now the caller's to free; null for external memory.
	void* Detach();
	void Swap(CUtlByteBuffer& other);
	// Exchanges memory with a byte storage; the buffer then holds all of its
	// bytes as data. False, with nothing changed, for another element size.
	bool TakeOwnership(CUtlStorage& storage);
	// False when the memory is external and may not grow, or the heap refuses.
	bool EnsureCapacity(int n);
	void SetMode(bool text, bool crLf);
	// Null restores the default of either.
	void SetGrowthHandlers(OverflowFunc getOverflow, OverflowFunc putOverflow);
	// The default put overflow: grows owned memory by the shortfall, first
	// copying external memory into owned memory when kAllowGrowExternal is set.
	bool GrowForWrite(int bytes);
	// The default get overflow: no more bytes come.
	bool RefuseRead(int bytes);

	void SetReadPos(int offset, int mode = kSeekHead);
	// Past the max put the gap is zero-filled when the memory can hold it, else
	// the position stops at the max put.
	void SetWritePos(int offset, int mode = kSeekHead);
	int TellGet() const { return m_Get; }
	int TellPut() const { return m_Put; }
	int TellMaxPut() const { return m_MaxPut; }
	int BytesLeft() const { return m_MaxPut - m_Get; }
	const unsigned char* Base() const { return m_Memory.Data(); }
	int Capacity() const { return m_Memory.AllocatedCount(); }
	int TabLevel() const { return m_TabLevel; }
	void SetTabLevel(int level) { m_TabLevel = level < 0 ? 0 : level; }
	unsigned char ErrorBits() const { return m_Error; }
	unsigned char FlagBits() const { return m_Flags; }

	bool CanRead(int n);
	bool CanReadAhead(int offset, int n) const;
	// Clamps *n to the bytes there from get + offset; true when any are.
	bool CanReadAt(int offset, int* n) const;
	bool CanWrite(int n);

	bool IsText() const { return (m_Flags & kText) != 0; }
	bool IsReadOnly() const { return (m_Flags & kReadOnly) != 0 || m_Memory.IsReadOnly(); }
	bool IsGrowable() const { return (m_Flags & kAllowGrowExternal) != 0; }
	bool IsExternal() const { return m_Memory.IsExternal(); }
	bool IsValid() const { return m_Error == 0; }

	// Numbers: binary in the buffer's byte order, or text.
	void PutSignedChar(signed char v);
	void PutUnsignedChar(unsigned char v);
	void PutShort(short v);
	void PutUnsignedShort(unsigned short v);
	void PutInt(int v);
	void PutUnsignedInt(unsigned int v);
	void PutInt64(int64_t v);
	void PutUInt64(uint64_t v);
	void PutFloat(float v);
	void PutDouble(double v);

	signed char GetSignedChar();
	unsigned char GetUnsignedChar();
	short GetShort();
	unsigned short GetUnsignedShort();
	int GetInt();
	int GetIntHex();  // text: base 16
	unsigned int GetUnsignedInt();
	int64_t GetInt64();
	uint64_t GetUInt64();
	float GetFloat();
	double GetDouble();

	// Bytes and text.
	void Put(const void* bytes, int n);
	// Fills out with zeros when the n bytes are not there.
	void Get(void* out, int n);
	int ReadUpTo(void* out, int n);
	void PutChar(char c);
	char GetChar();
	void PutString(const char* text);
	void WriteIndent();
	void Printf(const char* format, ...)
#if defined(__GNUC__)
		__attribute__((format(printf, 2, 3)))
#endif
		;
	void VPrintf(const char* format, va_list args);
	// Returns false, with out "" and get error set, when no string is there.
	bool GetString(char* out, int max);
	const char* GetStringPointer();
	bool GetLine(char* out, int size);
	int StringLengthAhead() const;
	int SkipWhitespaceAhead(int offset) const;
	bool MatchAhead(int offset, const char* text, int n) const;
	void SkipWhitespace();
	bool SkipLineComment();

	void WriteEscapedChar(const CUtlCharConversion* table, char c);
	void WriteQuotedString(const CUtlCharConversion* table, const char* text);
	char ReadEscapedChar(const CUtlCharConversion* table);
	// max counts the terminator; 0 means the caller's buffer holds any length.
	// Returns false when no delimiter opens the text or none closes it; out is
	// terminated either way.
	bool ReadQuotedString(const CUtlCharConversion* table, char* out, int max);
	// The size of a buffer for the next delimited string, terminator counted:
	// of its decoded text, or of its raw bytes with both delimiters.
	int QuotedLengthAhead(const CUtlCharConversion* table, bool decoded) const;

	bool FindString(const char* text);
	bool ParseToken(const char* startText, const char* endText, char* out, int size);
	// Conversions: blank, %c (char*), %d and %i (int*), %x and %u (unsigned*),
	// %f (float*), and %s taking a char* and its int size. Returns the values stored.
	int Scanf(const char* format, ...);
	int VScanf(const char* format, va_list args);

	// False unless both are text buffers with different line ends.
	bool ConvertLineEnds(CUtlByteBuffer& other);

private:
	bool NeedsSwap() const { return (m_Flags & kBigEndian) != 0 && (m_Flags & kLittleEndian) == 0; }
	bool HasRoom(int n);
	void AdvancePut(int n);
	void Terminate();
	bool LastWasNewline() const { return m_Put > 0 && m_Memory.Data()[m_Put - 1] == '\n'; }
	void PutTextBytes(const char* text, int n);
	void PutRaw(const void* bytes, int n);
	void PutNumberText(const UtlNumberText& t);
	template <typename T>
	void PutBinary(T v);
	template <typename T>
	T GetBinary();
	// Copies up to 128 bytes at get into text, terminated; returns the count.
	int PeekNumberText(char (&text)[129]) const;
	int64_t GetTextInteger(int base, bool* ok);
	uint64_t GetTextUnsigned(int base, bool* ok);
	double GetTextDouble(bool* ok);
	// Offset (from get) and length of the next string; false when there is none.
	bool PeekString(int* start, int* length, bool* terminated) const;
	unsigned char At(int offset) const { return m_Memory.Data()[m_Get + offset]; }

	CUtlStorage m_Memory;
	int m_Get;
	int m_Put;
	int m_MaxPut;
	int m_TabLevel;
	unsigned char m_Error;
	unsigned char m_Flags;
	OverflowFunc m_GetOverflow;
	OverflowFunc m_PutOverflow;
};

// A bit set's words through a byte buffer, as ints. The reader fills the words
// the set already has; both return false when the buffer failed.
bool Utl_WriteBitSet(CUtlByteBuffer& buffer, const CUtlBitSet& bits);
bool Utl_ReadBitSet(CUtlByteBuffer& buffer, CUtlBitSet& bits);
