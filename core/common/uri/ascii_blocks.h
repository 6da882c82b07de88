// Blocks of plain ASCII taken at once by the URI text layer: each call looks at one block and
// either takes it whole or takes nothing, leaving the block to the caller's unit-by-unit loop.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace UriAsciiBlocks {

#if defined(__SSE2__)

inline __m128i InRange16(__m128i units, int16_t low, int16_t high) {
  return _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(static_cast<int16_t>(low - 1))),
                       _mm_cmplt_epi16(units, _mm_set1_epi16(static_cast<int16_t>(high + 1))));
}

inline __m128i InRange8(__m128i bytes, char low, char high) {
  return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}

// The lanes of the 8 `units` that are letters, digits, '-', '.', '_' or, with `slashes`, '/'
// and '\': units every escape mask keeps, and the slashes the masks with kKeepSlashes keep.
inline __m128i KeptMask(__m128i units, bool slashes) {
  __m128i kept = _mm_or_si128(InRange16(units, 'a', 'z'), InRange16(units, 'A', 'Z'));
  kept = _mm_or_si128(kept, InRange16(units, '0', '9'));
  kept = _mm_or_si128(kept, _mm_cmpeq_epi16(units, _mm_set1_epi16('_')));
  if (slashes) {
    kept = _mm_or_si128(kept, InRange16(units, '-', '/'));
    return _mm_or_si128(kept, _mm_cmpeq_epi16(units, _mm_set1_epi16('\\')));
  }
  return _mm_or_si128(kept, InRange16(units, '-', '.'));
}

#endif

inline constexpr size_t kUnitBlock = 8;
inline constexpr size_t kByteBlock = 16;

// Without the vector unit every block is left to the caller.
inline constexpr bool kBlocks =
#if defined(__SSE2__)
    true;
#else
    false;
#endif

#if defined(__SSE2__)
// The number of leading ones of a lane mask, `lanes` lanes of 16 / `lanes` bits each.
inline size_t LeadingLanes(__m128i mask, size_t lanes) {
  const auto bits = static_cast<unsigned>(_mm_movemask_epi8(mask));
  if (bits == 0xFFFF) return lanes;
  return static_cast<size_t>(__builtin_ctz(~bits)) / (16 / lanes);
}

// Widens `bytes` to `to`: 16 units, or with `count` 8 the first 8 (the high bytes are zero
// then, and count as stops). Returns the number of leading bytes other than NUL, '%' and
// those past ASCII.
inline size_t WidenPlain(__m128i bytes, char16_t* to, bool lower, size_t count) {
  const __m128i plain =
      _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('%')), _mm_cmpgt_epi8(bytes, _mm_setzero_si128()));
  if (lower) bytes = _mm_add_epi8(bytes, _mm_and_si128(InRange8(bytes, 'A', 'Z'), _mm_set1_epi8(0x20)));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
  if (count == kByteBlock) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
  return LeadingLanes(plain, kByteBlock);
}
#endif

// Writes the 8 units at `at` to `to` and returns how many of them, from the first, are kept as
// KeptMask says; the units written past those are to be written over.
inline size_t CopyKeptPrefix(const char16_t* at, char16_t* to, bool slashes) {
#if defined(__SSE2__)
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), units);
  return LeadingLanes(KeptMask(units, slashes), kUnitBlock);
#else
  (void)at, (void)to, (void)slashes;
  return 0;
#endif
}

// As above, each unit narrowed to its byte.
inline size_t CopyKeptPrefix(const char16_t* at, char* to, bool slashes) {
#if defined(__SSE2__)
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
  return LeadingLanes(KeptMask(units, slashes), kUnitBlock);
#else
  (void)at, (void)to, (void)slashes;
  return 0;
#endif
}

// Narrows the 8 units at `at` to `to` when each is ASCII other than NUL.
inline bool NarrowAsciiBlock(const char16_t* at, char* to) {
#if defined(__SSE2__)
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  if (_mm_movemask_epi8(InRange16(units, 1, 0x7F)) != 0xFFFF) return false;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
  return true;
#else
  (void)at, (void)to;
  return false;
#endif
}

// Widens the 16 bytes at `at` to `to` (with `lower`, ASCII upper-case letters lower-cased) and
// returns how many of them, from the first, are ASCII other than NUL and '%'; the units written
// past those are to be written over.
inline size_t WidenPlainPrefix(const char* at, char16_t* to, bool lower) {
#if defined(__SSE2__)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return WidenPlain(bytes, to, lower, kByteBlock);
#else
  (void)at, (void)to, (void)lower;
  return 0;
#endif
}

// As above, of the 8 bytes at `at`.
inline size_t WidenPlainPrefix8(const char* at, char16_t* to, bool lower) {
#if defined(__SSE2__)
  __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
  return std::min(WidenPlain(bytes, to, lower, kByteBlock / 2), kByteBlock / 2);
#else
  (void)at, (void)to, (void)lower;
  return 0;
#endif
}

}  // namespace UriAsciiBlocks
