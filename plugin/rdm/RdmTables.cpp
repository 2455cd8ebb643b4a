/*
 * Turns E1.20 product detail IDs and slot definition IDs into display text by lookup in two static
 * tables. Product details are kept as blocks of consecutive IDs. ProductDetailName finds the block
 * whose range holds the ID and indexes into its names. SlotDescription matches slot IDs row by
 * row. An ID between blocks or missing from the slot table gets a fallback text instead of an
 * error.
 */
#include "rdm/RdmTables.h"

#include <vector>

namespace qel::Rdm {

namespace {

// A run of consecutive IDs: names[k] belongs to ID first + k.
struct DetailBlock {
    int first;
    std::vector<const char*> names;
};

// Blocks need not fill their hundred or touch each other, so an ID past the end of one block's
// names and before the next block's first has no name; the 0x0701 block starts one past its
// hundred, so 0x0700 has no name.
const DetailBlock kDetails[] = {
    {0x0000,
     {"NOT_DECLARED", "ARC", "METAL_HALIDE", "INCANDESCENT", "LED", "FLUROESCENT", "COLDCATHODE",
      "ELECTROLUMINESCENT", "LASER", "FLASHTUBE"}},
    {0x0100,
     {"COLORSCROLLER", "COLORWHEEL", "COLORCHANGE", "IRIS_DOUSER", "DIMMING_SHUTTER",
      "PROFILE_SHUTTER", "BARNDOOR_SHUTTER", "EFFECTE_DISC", "GOBO_ROTATOR"}},
    {0x0200, {"VIDEO", "SLIDE", "FILM", "OILWHEEL", "LCDGATE"}},
    {0x0300,
     {"FOGGER_GLYCOL", "FOGGER_MINERAL", "FOGGER_WATER", "CO2", "LN2", "BUBBLE", "FLAME_PROPANE",
      "FLAME_OTHER", "OLEFACTORY_STIMULATOR", "SNOW", "WATER_JET", "WIND", "CONFETTI", "HAZARD"}},
    {0x0400,
     {"PHASE_CONTROL", "REVERSE_PHASE_CONTROL", "SINE", "PWM", "DC", "HFBALLAST", "NEONBALLAST",
      "HFHV_EL", "MHR_BALLAST", "BITANGLE_MODULATION", "FREQUENCY_MODULATION", "HIGHFREQUENCY_12V",
      "RELAY_MECHANICAL", "RELAY_ELECTRONIC", "SWITCH_ELECTRONIC", "CONTACTOR"}},
    {0x0500,
     {"MIRRORBALL_ROTATOR", "OTHER_ROTATOR", "KABUKI_DROP", "CURTAIN", "LINESET", "MOTOR_CONTROL",
      "DAMPER_CONTROL"}},
    {0x0600, {"SPLITTER", "ETHERNET_NODE", "MERGE", "DATAPATCH", "WIRELESS_LINK"}},
    {0x0701, {"PROTOCOL_CONVERTOR", "ANALOG_DEMULTIPLEX", "ANALOG_MULTIPLEX", "SWITCH_PANEL"}},
    {0x0800, {"ROUTER", "FADER", "MIXER"}},
    {0x0900, {"CHANGEOVER_MANUAL", "CHANGEOVER_AUTO", "TEST"}},
    {0x0A00, {"GFI_RCD", "BATTERY", "CONTROLLABLE_BEAKER"}},
    {0x7FFF, {"OTHER"}},
};

struct SlotRow {
    int id;
    const char* text;
};

const SlotRow kSlots[] = {
    {0x0001, "Intensity"},
    {0x0002, "Intensity Master"},
    {0x0101, "Pan"},
    {0x0102, "Tilt"},
    {0x0201, "Colour Wheel"},
    {0x0202, "Subtractive Colour Mixer - Cyan/Blue"},
    {0x0203, "Subtractive Colour Mixer - Yellow/Amber"},
    {0x0204, "Subtractive Colour Mixer - Magenta"},
    {0x0205, "Additive Colour Mixer - Red"},
    {0x0206, "Additive Colour Mixer - Green"},
    {0x0207, "Additive Colour Mixer - Blue"},
    {0x0208, "Colour Temperature Correction"},
    {0x0209, "Colour Scroll"},
    {0x0210, "Colour Semaphore"},
    {0x0301, "Static gobo wheel"},
    {0x0302, "Rotating gobo wheel"},
    {0x0303, "Prism wheel"},
    {0x0304, "Effects wheel"},
    {0x0401, "Beam size iris"},
    {0x0402, "Edge/Lens focus"},
    {0x0403, "Frost/Diffusion"},
    {0x0404, "Strobe/Shutter"},
    {0x0405, "Zoom lens"},
    {0x0406, "Framing shutter"},
    {0x0407, "Framing shutter rotation"},
    {0x0408, "Douser"},
    {0x0409, "Barn Door"},
    {0x0501, "Lamp control functions"},
    {0x0502, "Fixture control channel"},
    {0x0503, "Overall speed setting applied to multiple or all parameters"},
    {0x0504, "Macro control"},
};

}  // namespace

QString ProductDetailName(int id) {
    for (const DetailBlock& block : kDetails) {
        // Example: id 0x0203 gives offset 3 in the 0x0200 block, which has five names, so the
        // result is PRODUCT_DETAIL_OILWHEEL; 0x0205 gives offset 5 there, no block matches, and
        // the fallback is used.
        const int offset = id - block.first;
        if (offset >= 0 && offset < static_cast<int>(block.names.size())) {
            return QStringLiteral("PRODUCT_DETAIL_") + QString::fromLatin1(block.names[offset]);
        }
    }
    // The ID is printed in decimal, so 0x0205 shows as Not Defined (517).
    return QStringLiteral("Not Defined (") + QString::number(id) + QLatin1Char(')');
}

QString SlotDescription(int id) {
    // Linear search over a short table; the IDs in it are unique, so the first match is the only
    // match.
    for (const SlotRow& row : kSlots) {
        if (row.id == id) return QString::fromLatin1(row.text);
    }
    return QStringLiteral("Undescribed Slot");
}

}  // namespace qel::Rdm
