#include <algorithm>

#include "reflection/Reflection.h"
#include "reflection/Rounding.h"

namespace vellumor {

int TransparencyToAlpha(int percent) {
    // The product stays an integer; only the division by 100 is real, so 50 % gives 127.5 -> 128.
    const long long scaled = (100LL - percent) * 255;
    const double alpha = RoundHalfEven(double(scaled) / 100.0);
    return int(std::clamp(alpha, 0.0, 255.0));
}

}  // namespace vellumor
