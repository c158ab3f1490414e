// Scanning and filling runs of equal symbols.
#include "core/engine/run_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace turing::engine {
namespace {

std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

#if defined(__SSE2__)
__m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

}  // namespace

std::uint32_t RunLength(const char* p, int dir, char symbol, std::uint32_t limit) {
  std::uint32_t n = 0;
  // Most runs are short: look at a few cells one by one before going word-wise.
  while (n < limit && n < 8) {
    if (p[dir > 0 ? n : -static_cast<std::int64_t>(n)] != symbol) return n;
    ++n;
  }
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(symbol);
  if (dir > 0) {
    while (limit - n >= 8) {
      const std::uint64_t diff = Load8(p + n) ^ pattern;
      if (diff != 0) return n + static_cast<std::uint32_t>(__builtin_ctzll(diff) / 8);
      n += 8;
    }
    while (n < limit && p[n] == symbol) ++n;
  } else {
    while (limit - n >= 8) {
      // The word of the 8 cells ending at p - n; its highest byte is the nearest cell.
      const std::uint64_t diff = Load8(p - n - 7) ^ pattern;
      if (diff != 0) return n + static_cast<std::uint32_t>(__builtin_clzll(diff) / 8);
      n += 8;
    }
    while (n < limit && *(p - n) == symbol) ++n;
  }
  return n;
}

void FillRun(char* p, int dir, char symbol, std::uint32_t length) {
  if (length == 0) return;
  std::memset(dir > 0 ? p : p - (length - 1), static_cast<unsigned char>(symbol), length);
}

std::uint32_t PeriodicLength(const char* p, int dir, std::uint32_t period, std::uint32_t limit) {
  std::uint32_t n = 0;
  if (dir > 0) {
    const char* behind = p - period;
#if defined(__SSE2__)
    // 32 cells a turn while the pattern holds; the word loop below finds where it ends.
    while (limit - n >= 32) {
      const __m128i a = _mm_cmpeq_epi8(Load16(p + n), Load16(behind + n));
      const __m128i b = _mm_cmpeq_epi8(Load16(p + n + 16), Load16(behind + n + 16));
      if (_mm_movemask_epi8(_mm_and_si128(a, b)) != 0xFFFF) break;
      n += 32;
    }
#endif
    while (limit - n >= 8) {
      const std::uint64_t diff = Load8(p + n) ^ Load8(behind + n);
      if (diff != 0) return n + static_cast<std::uint32_t>(__builtin_ctzll(diff) / 8);
      n += 8;
    }
    while (n < limit && p[n] == behind[n]) ++n;
  } else {
    const char* behind = p + period;
#if defined(__SSE2__)
    while (limit - n >= 32) {
      const __m128i a = _mm_cmpeq_epi8(Load16(p - n - 15), Load16(behind - n - 15));
      const __m128i b = _mm_cmpeq_epi8(Load16(p - n - 31), Load16(behind - n - 31));
      if (_mm_movemask_epi8(_mm_and_si128(a, b)) != 0xFFFF) break;
      n += 32;
    }
#endif
    while (limit - n >= 8) {
      // The word of the 8 cells ending at p - n; its highest byte is the nearest cell.
      const std::uint64_t diff = Load8(p - n - 7) ^ Load8(behind - n - 7);
      if (diff != 0) return n + static_cast<std::uint32_t>(__builtin_clzll(diff) / 8);
      n += 8;
    }
    while (n < limit && *(p - n) == *(behind - n)) ++n;
  }
  return n;
}

void FillPeriodic(char* p, const char* repeated, std::uint32_t period, std::uint32_t count) {
  // Each copy writes the whole periods in its 32 bytes.
  constexpr std::uint32_t kCopy = kRepeatedPattern;
  const std::uint32_t stride = kCopy / period * period;
  std::size_t left = static_cast<std::size_t>(count) * period;
  while (left >= kCopy) {
    std::memcpy(p, repeated, kCopy);
    p += stride;
    left -= stride;
  }
  std::memcpy(p, repeated, left);
}

}  // namespace turing::engine
