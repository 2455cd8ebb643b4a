#include "tools/ToolFigures.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qel {
namespace {
constexpr double kLevelPerPercent = 2.55;
}

double ShownTemperature(double celsius, bool fahrenheit) {
    if (!fahrenheit) return celsius;
    return std::nearbyint(celsius) * 9.0 / 5.0 + 32.0;
}

int LevelOfPercent(int percent) {
    // The product is rounded as it is exactly, not as a double holds it: 10 x 2.55 lies
    // just below 25.5 and a double would make it 25.5 and round it up.
    int exponent = 0;
    const double fraction = std::frexp(kLevelPerPercent, &exponent);
    const auto mantissa = static_cast<int64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    const int64_t magnitude = std::abs(static_cast<int64_t>(percent)) * mantissa;
    int64_t whole = magnitude >> shift;
    const int64_t rest = magnitude - (whole << shift);
    const int64_t half = int64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1))) ++whole;
    return static_cast<int>(percent < 0 ? -whole : whole);
}

int PercentOfLevel(int level) {
    return static_cast<int>(std::nearbyint(level / kLevelPerPercent));
}

ClockHands HandsAt(const QTime& time) {
    const int ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    const int s = static_cast<int>(std::lround(ms / 1000.0)) % 86400;
    const int m = s / 60;
    ClockHands hands;
    hands.seconds = s % 60;
    hands.minutes = m % 60;
    hands.pm = m >= 720;
    hands.hours = (m % 720) / 60.0;
    return hands;
}

}  // namespace qel
