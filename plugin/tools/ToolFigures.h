// The arithmetic of the device tool windows: temperatures in the unit a person chose, the
// display intensity between percent and the device's level, and the hands of the clock.
#pragma once

#include <QTime>

namespace qel {

// A temperature in degrees Celsius as shown: unchanged, or in Fahrenheit after rounding
// to a whole degree first (ties to even), so 23.5 shows as 75.2 and 22.5 as 71.6.
double ShownTemperature(double celsius, bool fahrenheit);

// Display intensity: the device's level 0..255 and the slider's percent 0..100, each
// rounded to the nearest whole number. The factor is the double nearest 2.55, which lies
// just below it: 50 % is level 127.
int LevelOfPercent(int percent);
int PercentOfLevel(int level);

// Where the hands of an analogue clock stand at a time of day.
struct ClockHands {
    double hours = 0.0;  // 0 up to 12, moving between the hour marks
    int minutes = 0;
    int seconds = 0;
    bool pm = false;
};
ClockHands HandsAt(const QTime& time);

}  // namespace qel
