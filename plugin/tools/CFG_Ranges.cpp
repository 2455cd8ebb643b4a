#include "tools/CFG_Ranges.h"

#include "core/PluginError.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

namespace qel {

namespace {

const std::vector<double>& Steps() {
    static const std::vector<double> steps = [] {
        std::vector<double> out;
        for (const QString& s : QStringLiteral("1 2 5 10").split(QLatin1Char(' ')))
            out.push_back(s.toDouble());
        return out;
    }();
    return steps;
}

// The 16-bit counters of the walk: past their limits the scale cannot be drawn.
void Count(int16_t& counter, int by) {
    const int next = counter + by;
    if (next > std::numeric_limits<int16_t>::max() || next < std::numeric_limits<int16_t>::min())
        throw RunTimeError(kErrOverflow);
    counter = static_cast<int16_t>(next);
}

// The walks start at zero, so a range far from zero against its span takes many steps:
// a million is ten times what any range of 16-bit sensor figures needs. A step too
// small to move t at all would never end.
constexpr int kMostSteps = 1'000'000;

double Step(double t, double by, int& steps) {
    const double next = t + by;
    if (next == t || ++steps > kMostSteps) throw RunTimeError(kErrOverflow);
    return next;
}

}  // namespace

void CFG_Ranges::Initialise(double min, double max) {
    const double span = max - min;
    double m = span;
    int16_t e = 0;
    if (span >= 1) {
        while (m >= 10) {
            m /= 10;
            Count(e, 1);
        }
    } else {
        while (m < 1) {
            m *= 10;
            Count(e, -1);
        }
    }
    const std::vector<double>& table = Steps();
    double s = 0;
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        const double lower = table[i], upper = table[i + 1];
        if (lower <= m && m <= upper) {
            s = m < (lower + upper) / 2 ? lower : upper;
            break;
        }
    }
    // Not a number anywhere in the range leaves no step to walk with.
    if (s == 0) throw RunTimeError(kErrOverflow);

    double d = s;
    for (int k = e - 1; k > 0; --k)
        d *= 10;
    for (int k = e - 1; k < 0; ++k)
        d /= 10;
    if (span / d > 10) d *= 2;
    delta_ = d;

    scaleMin_ = 0;
    scaleMax_ = 0;
    intervals_ = 0;
    int steps = 0;
    double t = 0;
    while (t > min) {
        t = Step(t, -d, steps);
        if (t < scaleMin_) {
            scaleMin_ = t;
            Count(intervals_, 1);
        }
        if (t > max) {
            scaleMax_ = t;
            Count(intervals_, -1);
        }
    }
    t = 0;
    while (t < max) {
        t = Step(t, d, steps);
        if (t > scaleMax_) {
            scaleMax_ = t;
            Count(intervals_, 1);
        }
        if (t < min) {
            scaleMin_ = t;
            Count(intervals_, -1);
        }
    }
}

}  // namespace qel
