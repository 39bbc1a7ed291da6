#pragma once
#include <cmath>

namespace vellumor {

// Nearest integer, an exact half going to the even neighbour, whatever the FPU rounding mode is.
inline double RoundHalfEven(double x) {
    const double f = std::floor(x);
    const double d = x - f;
    if (d > 0.5) return f + 1;
    if (d < 0.5) return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

}  // namespace vellumor
