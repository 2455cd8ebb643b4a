// Holds what is written to standard error (the library's own diagnostic lines) while
// one call runs, so that the program can fold it into its single line of failure.
#pragma once

#include <string>

namespace qel::cli {

class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();  // gives standard error back; what was held is dropped
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Gives standard error back and returns what was written meanwhile.
    std::string finish();

  private:
    int saved_ = -1;
    int read_ = -1;
};

}  // namespace qel::cli
