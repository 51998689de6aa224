// UTF-8 and UTF-16 decoding, stepping and encoding, and the Windows-1251 and
// Windows-1252 code pages. Every decoder returns U+FFFD for bad input.
#pragma once

#include <cstddef>
#include <cstdint>

// State of the byte-at-a-time decoders; a zero-filled record is the initial state.
struct Ut_decode_state {
    uint32_t code_point; // value built so far
    uint8_t expected;    // units still expected; 0 between sequences
    uint8_t seen;        // units seen of the current sequence
};

// Decodes the sequence at data into *cp; returns the bytes consumed (0 only when
// length is 0). Malformed, overlong, surrogate or out-of-range input gives U+FFFD.
size_t Ut_utf8_decode(const char *data, size_t length, uint32_t *cp);
// Position after the code point at pos; length when pos is at or past the end.
size_t Ut_utf8_next(const char *data, size_t length, size_t pos);
// Position of the code point before pos; 0 stays 0.
size_t Ut_utf8_prev(const char *data, size_t pos);
// Writes 1..4 bytes (no terminator, no validation); returns the count.
int Ut_utf8_encode(char *dst, uint32_t cp);
int Ut_utf8_encoded_length(uint32_t cp);
int Ut_utf8_lead_length(unsigned char byte);

// One step of the byte decoder: the code point when one completes, else 0.
uint32_t Ut_utf8_decode_byte(Ut_decode_state *state, unsigned char byte);
// One step of the UTF-16 decoder: the code point when one completes, else 0.
uint32_t Ut_utf16_decode_unit(Ut_decode_state *state, uint16_t unit);
// Complete code points in a NUL-terminated text; 0 for null.
size_t Ut_utf8_count(const char *text);
// Converts up to count units (stopping at a 0 unit) and terminates; returns the
// bytes written without the terminator. A code point that does not fit ends the
// conversion; a null pointer, size 0 or count 0 returns 0 and writes nothing.
size_t Ut_utf16_to_utf8(char *dst, size_t size, const uint16_t *units, size_t count);

// Code point to code-page byte; '?' when the page has no such character.
unsigned char Ut_unicode_to_cp1251(uint32_t cp);
unsigned char Ut_unicode_to_latin1(uint32_t cp);
uint32_t Ut_cp1251_to_unicode(unsigned char byte);
uint32_t Ut_cp1252_to_unicode(unsigned char byte);
