// platform/x86_fp_control.h: the processor's floating-point control on x86-64, on either system.
//
// Binary64 arithmetic runs in the SSE unit, governed by MXCSR; the x87 unit
// computes none of the program's results but is set to 53-bit significands
// for any code that still reaches it. A statement runs in round to nearest
// with every exception masked and with subnormal numbers as such, and gives
// the caller its whole MXCSR back. Both real platforms derive their part of
// the interface from FloatingPointControl below.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform::x86 {

// MXCSR: rounding control in bits 13-14 (00 = to nearest), exception masks in
// bits 7-12, flush-to-zero in bit 15 and denormals-are-zero in bit 6 (both
// cleared inside a statement: binary64 as written has subnormals). Flags
// (bits 0-5) are left to the caller.
inline constexpr std::uint32_t MXCSR_ROUNDING = 0x6000;
inline constexpr std::uint32_t MXCSR_MASKS = 0x1F80;
inline constexpr std::uint32_t MXCSR_FLUSH_TO_ZERO = 0x8000;
inline constexpr std::uint32_t MXCSR_DENORMALS_ARE_ZERO = 0x0040;
// x87 control word: precision in bits 8-9 (10 = 53 bits).
inline constexpr std::uint16_t X87_PRECISION = 0x0300;
inline constexpr std::uint16_t X87_DOUBLE = 0x0200;

inline void setX87DoublePrecision() {
  std::uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>((control & ~X87_PRECISION) | X87_DOUBLE);
  __asm__ volatile("fldcw %0" : : "m"(control));
}

inline std::uint32_t mxcsr() { return _mm_getcsr(); }

// Sets the statement's mode; the caller's MXCSR, to give back.
inline std::uint32_t enterStatementMode() {
  const std::uint32_t caller = _mm_getcsr();
  const std::uint32_t wanted =
      (caller & ~(MXCSR_ROUNDING | MXCSR_FLUSH_TO_ZERO | MXCSR_DENORMALS_ARE_ZERO)) | MXCSR_MASKS;
  if (wanted != caller) _mm_setcsr(wanted);
  return caller;
}

inline void restoreMode(std::uint32_t caller) {
  if (_mm_getcsr() != caller) _mm_setcsr(caller);
}

// The floating-point part of the Platform interface, the same on both
// systems; the real platforms derive from it.
class FloatingPointControl : public Platform {
 public:
  void setDoublePrecision() final { setX87DoublePrecision(); }
  FpMode saveFpMode() final { return FpMode{mxcsr()}; }
  void setStatementFpMode() final { enterStatementMode(); }
  FpMode enterStatementFpMode() final { return FpMode{enterStatementMode()}; }
  void restoreFpMode(FpMode mode) final { restoreMode(mode.sse); }
};

}  // namespace platform::x86
