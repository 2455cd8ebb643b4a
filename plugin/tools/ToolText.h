// The texts the device tool windows compose from what a fixture reports: which device a
// window works on, personality and lamp names the fixture does not give, slot lines and
// counters.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qel {

// "Device Root" for sub-device 0, else "Sub Device " and the number in three digits.
QString SubDeviceName(int index);

// "DMX Personality " and the number right-aligned in two places (" 1" ... "12").
QString PersonalityName(int number);

// One line of the slot list: "Slot 07: " and the slot's description, which is the
// SLOT_DESCRIPTION data from its third byte on, its code-0 characters read as spaces and
// trailing spaces dropped.
QString SlotLine(int slot, const QByteArray& data);
QString SlotLine(int slot, const QString& text);

// A counter with at least six digits, leading zeros ("001234").
QString SixDigits(int64_t value);

// Names of lamp states and lamp on-modes; a value without a name of its own reads
// "Manufacturer ($85)" from 128 on and "Not Listed ($05)" below.
QString LampStateName(int value);
QString LampModeName(int value);

}  // namespace qel
