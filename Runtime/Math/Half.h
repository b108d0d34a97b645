#pragma once
// Conversion of 32-bit floats to 16-bit half floats through a table indexed by the float's
// biased exponent, rounding on one extra bit of precision. Overflow gives infinity, NaN
// stays a NaN, values below the smallest half denormal give a zero of the same sign.
#include <cstdint>

// Fills the table. It is already filled when the program starts (constant initialisation),
// so calling this is only needed to restore it; it may be called any number of times.
void InitFloatToHalfTable();

uint16_t FloatToHalf(float f);

// Exact widening of a half to a float: zeros keep their sign, denormals become m x 2^-24,
// infinities stay infinite and a NaN keeps its payload moved up 13 bits.
float HalfToFloat(uint16_t h);
