/*
 * Holds the parameter catalogue as one table sorted by PID, each row pairing a name and setable
 * flag with the conversions for GET and SET. Lookups binary-search that table. Lookup falls back
 * to the reserved-range text and then the "Not in standard" text. ConversionOf checks the
 * manufacturer-specific range before the table and refuses anything it cannot place. The row part
 * alone is copied once into a static array, whose bounds CatalogueBegin and CatalogueEnd expose.
 */
#include "rdm/RdmCatalogue.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace qel::Rdm {

namespace {

using T = ValueType;

// The refused conversion: Prepare fails on it before reading its types, so its Void types carry no
// meaning.
constexpr Conversion R{true, T::Void, T::Void};  // refused
// An accepted conversion: the type a call takes as its argument and the type its response decodes
// to, where Void on either side means no data at all.
constexpr Conversion C(T parameter, T result) {
    return {false, parameter, result};
}

// One catalogue entry: the public Row plus its GET and SET conversions, kept together so one
// search finds all three.
struct FullRow {
    Row row;
    Conversion get;
    Conversion set;
};

// Where E1.20 allows a direction that the plugin never asks for, the conversion follows
// the standard's layout (structured data travels as raw String, as DEVICE_INFO does);
// a direction the standard does not allow is refused.
constexpr FullRow kRows[] = {
    {{0x0001, "DISC_UNIQUE_BRANCH", false}, R, R},
    {{0x0002, "DISC_MUTE", false}, R, R},
    {{0x0003, "DISC_UN_MUTE", false}, R, R},
    {{0x0010, "PROXIED_DEVICES", false}, C(T::Void, T::String), R},
    {{0x0011, "PROXIED_DEVICE_COUNT", false}, C(T::Void, T::Integer), R},
    {{0x0015, "COMMS_STATUS", true}, C(T::Void, T::String), C(T::Void, T::Void)},
    // Queued messages answer with another PID: they are read through the device's Queue.
    {{0x0020, "QUEUED_MESSAGE", false}, R, R},
    {{0x0030, "STATUS_MESSAGES", false}, C(T::Byte, T::String), C(T::Byte, T::Unnamed)},
    {{0x0031, "STATUS_ID_DESCRIPTION", false}, C(T::Integer, T::String), R},
    {{0x0032, "CLEAR_STATUS_ID", true}, R, C(T::Void, T::Void)},
    {{0x0033, "SUB_DEVICE_STATUS_REPORT_THRESHOLD", true},
     C(T::Void, T::Byte),
     C(T::Byte, T::Void)},
    {{0x0050, "SUPPORTED_PARAMETERS", false}, C(T::Void, T::String), R},
    {{0x0051, "PARAMETER_DESCRIPTION", false}, R, R},
    {{0x0060, "DEVICE_INFO", false}, C(T::Void, T::String), R},
    {{0x0070, "PRODUCT_DETAIL_ID_LIST", false}, C(T::Void, T::String), R},
    {{0x0080, "DEVICE_MODEL_DESCRIPTION", false}, C(T::Void, T::String), R},
    {{0x0081, "MANUFACTURER_LABEL", false}, C(T::Void, T::String), R},
    {{0x0082, "DEVICE_LABEL", true}, C(T::Void, T::String), C(T::String, T::Void)},
    {{0x0090, "FACTORY_DEFAULTS", true}, C(T::Void, T::Boolean), C(T::Void, T::Void)},
    {{0x00A0, "LANGUAGE_CAPABILITIES", false}, C(T::Void, T::String), R},
    {{0x00B0, "LANGUAGE", true}, C(T::Void, T::String), C(T::String, T::Void)},
    {{0x00C0, "SOFTWARE_VERSION_LABEL", false}, C(T::Void, T::String), R},
    {{0x00C1, "BOOT_SOFTWARE_VERSION_ID", false}, C(T::Void, T::Long), R},
    {{0x00C2, "BOOT_SOFTWARE_VERSION_LABEL", false}, C(T::Void, T::String), R},
    {{0x00E0, "DMX_PERSONALITY", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x00E1, "DMX_PERSONALITY_DESCRIPTION", false}, C(T::Byte, T::String), R},
    {{0x00F0, "DMX_START_ADDRESS", true}, C(T::Void, T::Integer), C(T::Integer, T::Void)},
    {{0x0120, "SLOT_INFO", false}, C(T::Void, T::String), R},
    {{0x0121, "SLOT_DESCRIPTION", false}, C(T::Integer, T::String), R},
    {{0x0122, "DEFAULT_SLOT_VALUE", false}, C(T::Void, T::String), R},
    {{0x0200, "SENSOR_DEFINITION", false}, C(T::Byte, T::String), C(T::Byte, T::String)},
    {{0x0201, "SENSOR_VALUE", true}, C(T::Byte, T::String), C(T::Byte, T::String)},
    {{0x0202, "RECORD_SENSORS", true}, R, C(T::Byte, T::Void)},
    {{0x0400, "DEVICE_HOURS", true}, C(T::Void, T::Long), C(T::Long, T::Void)},
    {{0x0401, "LAMP_HOURS", true}, C(T::Void, T::Long), C(T::Long, T::Void)},
    {{0x0402, "LAMP_STRIKES", true}, C(T::Void, T::Long), C(T::Long, T::Void)},
    {{0x0403, "LAMP_STATE", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x0404, "LAMP_ON_MODE", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x0405, "DEVICE_POWER_CYCLES", true}, C(T::Void, T::Long), C(T::Long, T::Void)},
    {{0x0500, "DISPLAY_INVERT", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x0501, "DISPLAY_LEVEL", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x0600, "PAN_INVERT", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x0601, "TILT_INVERT", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x0602, "PAN_TILT_SWAP", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x0603, "REAL_TIME_CLOCK", true}, C(T::Void, T::Date), C(T::Date, T::Void)},
    {{0x1000, "IDENTIFY_DEVICE", true}, C(T::Void, T::Boolean), C(T::Boolean, T::Void)},
    {{0x1001, "RESET_DEVICE", true}, R, C(T::Byte, T::Void)},
    {{0x1010, "POWER_STATE", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x1020, "PERFORM_SELFTEST", true}, C(T::Void, T::Byte), C(T::Byte, T::Void)},
    {{0x1021, "SELF_TEST_DESCRIPTION", false}, C(T::Byte, T::String), R},
    {{0x1030, "CAPTURE_PRESET", true}, R, C(T::String, T::Void)},
    {{0x1031, "PRESET_PLAYBACK", true}, C(T::Void, T::String), C(T::String, T::Void)},
};

// Binary search, which works only while kRows stays in ascending PID order; a row inserted out of
// order can make PIDs unfindable. A PID with no exact row gives nullptr. For example, 0x0004 lands
// on 0x0010 and misses.
const FullRow* Find(int32_t pid) {
    const auto it = std::lower_bound(std::begin(kRows), std::end(kRows), pid,
                                     [](const FullRow& r, int32_t p) { return r.row.pid < p; });
    if (it == std::end(kRows) || it->row.pid != pid) return nullptr;
    return it;
}

// The two reserved blocks. 0xFFE0..0xFFFF lies just above the manufacturer-specific range, so a
// PID never satisfies both this and ManSpec.
bool Reserved(int32_t pid) {
    return (pid >= 0x7FE0 && pid <= 0x7FFF) || (pid >= 0xFFE0 && pid <= 0xFFFF);
}

}  // namespace

// Only the low 16 bits are shown, zero-padded to four digits and upper-cased: 0xE0 gives "$00E0"
// and -1 gives "$FFFF".
QString PidHex(int32_t pid) {
    return QLatin1Char('$') +
           QStringLiteral("%1").arg(pid & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// The order matters: a catalogue row wins, then the reserved blocks. Anything else, including a
// manufacturer-specific PID if one is passed, gets the setable "Not in standard" text; for
// example, 0x0099 gives Not in standard "$0099".
Entry Lookup(int32_t pid) {
    if (const FullRow* r = Find(pid)) return {QString::fromLatin1(r->row.name), r->row.setable};
    if (Reserved(pid)) return {QStringLiteral("ESTA Reserved Future RDM Development"), false};
    return {QStringLiteral("Not in standard \"") + PidHex(pid) + QLatin1Char('"'), true};
}

// Manufacturer-specific PIDs are checked first and carry raw String in both directions without
// consulting the table.
Conversion ConversionOf(int32_t pid, Direction direction) {
    if (ManSpec(pid)) return C(T::String, T::String);
    if (const FullRow* r = Find(pid)) return direction == Direction::Get ? r->get : r->set;
    // Neither a parameter type nor a result type: every GET fails the argument check.
    if (direction == Direction::Get && pid >= 0x7FE0 && pid <= 0x7FFF)
        return C(T::Unnamed, T::Unnamed);
    // A SET of a reserved PID, and either direction of an unknown PID outside the manufacturer
    // range, is refused.
    return R;
}

namespace {
// Holds the Row part of each kRows entry in the same order, so callers can walk plain Rows without
// seeing the conversions.
struct RowView {
    std::array<Row, std::size(kRows)> rows;
};
const RowView& Rows() {
    // A function-local static, built on first use; C++ initialises it once even with concurrent
    // first callers, so the pointers handed out stay valid for the rest of the program.
    static const RowView view = [] {
        RowView v;
        for (size_t i = 0; i < std::size(kRows); ++i)
            v.rows[i] = kRows[i].row;
        return v;
    }();
    return view;
}
}  // namespace

// Together with CatalogueEnd, gives a half-open range over the copied rows, in the same ascending
// PID order as kRows.
const Row* CatalogueBegin() {
    return Rows().rows.data();
}
const Row* CatalogueEnd() {
    return Rows().rows.data() + Rows().rows.size();
}

}  // namespace qel::Rdm
