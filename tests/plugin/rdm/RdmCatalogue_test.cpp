// Every row of the parameter catalogue, typed from the table the catalogue was written
// from: name, setable flag and the value types of a GET and a SET, through the lookup, the
// conversions and a call's initialisation.
#include "rdm/RdmCatalogue.h"
#include "rdm/RDM_Call.h"

#include "support/ScriptedUi.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <iterator>

namespace qel::Rdm {
namespace {

// "refused", or "parameter -> result" with the type names ("(no result type)" for a result
// without a name). A "none: " cell is one the table leaves open; what follows it is the
// choice made: the E1.20 layout where the standard allows the direction (structured data
// as raw String), refused where it does not.
struct CatalogueCase {
    int32_t pid;
    const char* name;
    bool setable;
    const char* get;
    const char* set;
};

constexpr CatalogueCase kCatalogue[] = {
    {0x0001, "DISC_UNIQUE_BRANCH", false, "refused", "refused"},
    {0x0002, "DISC_MUTE", false, "refused", "refused"},
    {0x0003, "DISC_UN_MUTE", false, "refused", "refused"},
    {0x0010, "PROXIED_DEVICES", false, "none: Void -> String", "none: refused"},
    {0x0011, "PROXIED_DEVICE_COUNT", false, "Void -> Integer", "none: refused"},
    {0x0015, "COMMS_STATUS", true, "Void -> String", "Void -> Void"},
    // Its answer is another parameter's: read through the device's queue, not a call.
    {0x0020, "QUEUED_MESSAGE", false, "none: refused", "none: refused"},
    {0x0030, "STATUS_MESSAGES", false, "Byte -> String", "Byte -> (no result type)"},
    {0x0031, "STATUS_ID_DESCRIPTION", false, "Integer -> String", "none: refused"},
    {0x0032, "CLEAR_STATUS_ID", true, "none: refused", "none: Void -> Void"},
    {0x0033, "SUB_DEVICE_STATUS_REPORT_THRESHOLD", true, "none: Void -> Byte",
     "none: Byte -> Void"},
    {0x0050, "SUPPORTED_PARAMETERS", false, "Void -> String", "refused"},
    {0x0051, "PARAMETER_DESCRIPTION", false, "refused", "none: refused"},
    {0x0060, "DEVICE_INFO", false, "Void -> String", "refused"},
    {0x0070, "PRODUCT_DETAIL_ID_LIST", false, "Void -> String", "none: refused"},
    {0x0080, "DEVICE_MODEL_DESCRIPTION", false, "Void -> String", "none: refused"},
    {0x0081, "MANUFACTURER_LABEL", false, "Void -> String", "none: refused"},
    {0x0082, "DEVICE_LABEL", true, "Void -> String", "String -> Void"},
    {0x0090, "FACTORY_DEFAULTS", true, "Void -> Boolean", "Void -> Void"},
    {0x00A0, "LANGUAGE_CAPABILITIES", false, "Void -> String", "none: refused"},
    {0x00B0, "LANGUAGE", true, "Void -> String", "String -> Void"},
    {0x00C0, "SOFTWARE_VERSION_LABEL", false, "Void -> String", "none: refused"},
    {0x00C1, "BOOT_SOFTWARE_VERSION_ID", false, "none: Void -> Long", "none: refused"},
    {0x00C2, "BOOT_SOFTWARE_VERSION_LABEL", false, "none: Void -> String", "none: refused"},
    {0x00E0, "DMX_PERSONALITY", true, "Void -> Byte", "Byte -> Void"},
    {0x00E1, "DMX_PERSONALITY_DESCRIPTION", false, "Byte -> String", "none: refused"},
    {0x00F0, "DMX_START_ADDRESS", true, "Void -> Integer", "Integer -> Void"},
    {0x0120, "SLOT_INFO", false, "none: Void -> String", "none: refused"},
    {0x0121, "SLOT_DESCRIPTION", false, "Integer -> String", "none: refused"},
    {0x0122, "DEFAULT_SLOT_VALUE", false, "none: Void -> String", "none: refused"},
    {0x0200, "SENSOR_DEFINITION", false, "Byte -> String", "Byte -> String"},
    {0x0201, "SENSOR_VALUE", true, "Byte -> String", "Byte -> String"},
    {0x0202, "RECORD_SENSORS", true, "none: refused", "Byte -> Void"},
    {0x0400, "DEVICE_HOURS", true, "Void -> Long", "none: Long -> Void"},
    {0x0401, "LAMP_HOURS", true, "Void -> Long", "Long -> Void"},
    {0x0402, "LAMP_STRIKES", true, "Void -> Long", "Long -> Void"},
    {0x0403, "LAMP_STATE", true, "Void -> Byte", "Byte -> Void"},
    {0x0404, "LAMP_ON_MODE", true, "Void -> Byte", "Byte -> Void"},
    {0x0405, "DEVICE_POWER_CYCLES", true, "Void -> Long", "none: Long -> Void"},
    {0x0500, "DISPLAY_INVERT", true, "Void -> Byte", "Byte -> Void"},
    {0x0501, "DISPLAY_LEVEL", true, "Void -> Byte", "Byte -> Void"},
    {0x0600, "PAN_INVERT", true, "Void -> Byte", "Byte -> Void"},
    {0x0601, "TILT_INVERT", true, "Void -> Byte", "Byte -> Void"},
    {0x0602, "PAN_TILT_SWAP", true, "Void -> Byte", "Byte -> Void"},
    {0x0603, "REAL_TIME_CLOCK", true, "Void -> Date", "Date -> Void"},
    {0x1000, "IDENTIFY_DEVICE", true, "Void -> Boolean", "Boolean -> Void"},
    {0x1001, "RESET_DEVICE", true, "none: refused", "Byte -> Void"},
    {0x1010, "POWER_STATE", true, "Void -> Byte", "Byte -> Void"},
    {0x1020, "PERFORM_SELFTEST", true, "Void -> Byte", "Byte -> Void"},
    {0x1021, "SELF_TEST_DESCRIPTION", false, "Byte -> String", "none: refused"},
    {0x1030, "CAPTURE_PRESET", true, "none: refused", "none: String -> Void"},
    {0x1031, "PRESET_PLAYBACK", true, "none: Void -> String", "none: String -> Void"},
};

// A conversion in the cells' words.
QString Cell(const Conversion& c) {
    if (c.refused) return QStringLiteral("refused");
    const QString result =
        c.result == ValueType::Unnamed ? QStringLiteral("(no result type)") : TypeName(c.result);
    return TypeName(c.parameter) + QStringLiteral(" -> ") + result;
}

QString Expected(const char* cell) {
    QString text = QString::fromLatin1(cell);
    if (text.startsWith(QLatin1String("none: "))) text.remove(0, 6);
    return text;
}

TEST(RdmCatalogueTable, EveryRowAsTabled) {
    test::ScriptedUi ui;
    for (const CatalogueCase& c : kCatalogue) {
        SCOPED_TRACE(c.name);
        const Entry entry = Lookup(c.pid);
        EXPECT_EQ(entry.description, QString::fromLatin1(c.name));
        EXPECT_EQ(entry.setable, c.setable);
        EXPECT_EQ(Cell(ConversionOf(c.pid, Direction::Get)), Expected(c.get));
        EXPECT_EQ(Cell(ConversionOf(c.pid, Direction::Set)), Expected(c.set));
        // A call takes the row as it is and asks the device nothing: no library is there
        // to ask, and nothing is shown.
        RDM_Call call;
        call.Initialise(3, 0, c.pid, false);
        EXPECT_EQ(call.Description(), QString::fromLatin1(c.name));
        EXPECT_EQ(call.Setable(), c.setable);
        EXPECT_FALSE(call.Getable());
        EXPECT_FALSE(call.ManSpec());
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(RdmCatalogueTable, ListsTheRowsInOrderAndNoOthers) {
    QStringList listed, tabled;
    for (const Row* r = CatalogueBegin(); r != CatalogueEnd(); ++r)
        listed << QStringLiteral("%1 %2 %3")
                      .arg(r->pid, 4, 16, QLatin1Char('0'))
                      .arg(r->name)
                      .arg(r->setable);
    for (const CatalogueCase& c : kCatalogue)
        tabled << QStringLiteral("%1 %2 %3")
                      .arg(c.pid, 4, 16, QLatin1Char('0'))
                      .arg(c.name)
                      .arg(c.setable);
    EXPECT_EQ(std::size(kCatalogue), 52u);
    EXPECT_EQ(listed, tabled);
}

}  // namespace
}  // namespace qel::Rdm
