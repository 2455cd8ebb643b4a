// A gauge scale with simple steps for a value range: the step is 1, 2 or 5 (4 when a 2
// gives too many steps) times a power of ten, and both ends lie on multiples of it.
#pragma once

#include <cstdint>

namespace qel {

class CFG_Ranges {
  public:
    // Needs max > min. A span of zero or less, or one that is not a number, fails with
    // the overflow error, as does a scale of more than 32767 intervals or a range so
    // far from zero against its span that walking to it takes over a million steps.
    void Initialise(double min, double max);

    int16_t Intervals() const { return intervals_; }
    double Delta() const { return delta_; }
    double ScaleMin() const { return scaleMin_; }
    double ScaleMax() const { return scaleMax_; }

  private:
    int16_t intervals_ = 0;
    double delta_ = 0;
    double scaleMin_ = 0;
    double scaleMax_ = 0;
};

}  // namespace qel
