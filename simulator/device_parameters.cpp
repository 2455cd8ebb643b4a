/*
 * Answers GET and SET requests for one device model. HandleParameter picks a handler by PID. Each
 * handler checks the command class and data length, reads or changes fields of the DeviceModel,
 * and returns an ACK with data or a NACK reason. Small helpers share these checks: ReadOnly
 * refuses SET and any GET data, ByteSetting, CounterSetting and TextSetting each wrap one field,
 * and Text cuts strings to 32 characters. Manufacturer PIDs with an entry in
 * manufacturerParameters are answered before the standard switch. The model is changed in place,
 * so a SET shows in every later GET on the same model.
 */
#include "device_parameters.h"

#include <algorithm>

#include "rdm_defs.h"

namespace qelsim {

namespace pid = rdm::pid;

// True for the PIDs that E1.20 requires every responder to support; SupportedParameters leaves
// exactly these out of its list.
bool IsRequiredParameter(uint16_t p) {
    switch (p) {
        case pid::kDiscUniqueBranch:
        case pid::kDiscMute:
        case pid::kDiscUnMute:
        case pid::kSupportedParameters:
        case pid::kParameterDescription:
        case pid::kDeviceInfo:
        case pid::kSoftwareVersionLabel:
        case pid::kDmxStartAddress:
        case pid::kIdentifyDevice:
            return true;
        default:
            return false;
    }
}

namespace {

// Short names for the three NACK reasons most handlers give.
ParamAnswer FormatError() {
    return ParamAnswer::Nack(rdm::kNrFormatError);
}
ParamAnswer OutOfRange() {
    return ParamAnswer::Nack(rdm::kNrDataOutOfRange);
}
ParamAnswer NoSuchClass() {
    return ParamAnswer::Nack(rdm::kNrUnsupportedCommandClass);
}

// E1.20 text fields hold at most 32 characters, so a 40-character label answers only its first 32.
Bytes Text(const std::string& s) {
    Bytes b;
    PutText(b, s.substr(0, 32));
    return b;
}

// A read-only value: GET without data answers it.
ParamAnswer ReadOnly(bool set, const Bytes& data, Bytes value) {
    // SET on a read-only value is refused before its data is looked at, so a SET of any length
    // gets UNSUPPORTED_COMMAND_CLASS, not FORMAT_ERROR.
    if (set) return NoSuchClass();
    if (!data.empty()) return FormatError();
    return ParamAnswer::Ack(std::move(value));
}

// A one-byte setting with values 0..maximum.
ParamAnswer ByteSetting(uint8_t& field, bool set, const Bytes& data, uint8_t maximum) {
    // GET goes through ReadOnly, so it must carry no data; maximum only bounds SET. With maximum
    // 2, SET {3} answers DATA_OUT_OF_RANGE and leaves field as it was.
    if (!set) return ReadOnly(false, data, {field});
    if (data.size() != 1) return FormatError();
    if (data[0] > maximum) return OutOfRange();
    field = data[0];
    return ParamAnswer::Ack();
}

// A four-byte counter, read and written big-endian. SET accepts any 32-bit value, e.g.
// {0x00,0x00,0x04,0xD2} stores 1234.
ParamAnswer CounterSetting(uint32_t& field, bool set, const Bytes& data) {
    if (!set) {
        Bytes b;
        PutBe32(b, field);
        return ReadOnly(false, data, b);
    }
    if (data.size() != 4) return FormatError();
    field = GetBe32(data, 0);
    return ParamAnswer::Ack();
}

// SET takes at most 32 bytes; 33 answers FORMAT_ERROR and keeps the old text.
ParamAnswer TextSetting(std::string& field, bool set, const Bytes& data) {
    if (!set) return ReadOnly(false, data, Text(field));
    if (data.size() > 32) return FormatError();
    field = TextOf(data);
    return ParamAnswer::Ack();
}

// Lists pids two bytes each, big-endian, without the required ones, so a model whose pids are all
// required answers an ACK with no data.
ParamAnswer SupportedParameters(const DeviceModel& m, bool set, const Bytes& data) {
    Bytes list;
    for (uint16_t p : m.pids) {
        if (!IsRequiredParameter(p)) PutBe16(list, p);
    }
    return ReadOnly(set, data, list);
}

// Only PIDs with an entry in manufacturerParameters are described; any other PID, standard ones
// included, answers DATA_OUT_OF_RANGE. The answer is 20 fixed bytes followed by up to 32 of
// description.
ParamAnswer ParameterDescription(const DeviceModel& m, bool set, const Bytes& data) {
    if (set) return NoSuchClass();
    if (data.size() != 2) return FormatError();
    auto it = m.manufacturerParameters.find(GetBe16(data, 0));
    if (it == m.manufacturerParameters.end()) return OutOfRange();
    const ManufacturerParameter& mp = it->second;
    // The per-parameter NACK is checked before any bytes are built, so the parameter still works
    // through GET and SET while only its description is refused.
    if (mp.descriptionNack) return ParamAnswer::Nack(mp.descriptionNack);
    Bytes b;
    PutBe16(b, it->first);
    b.push_back(mp.pdlSize);
    b.push_back(mp.dataType);
    b.push_back(mp.commandClass);
    b.push_back(0);  // type, unused
    b.push_back(mp.unit);
    b.push_back(mp.prefix);
    PutBe32(b, mp.minimum);
    PutBe32(b, mp.maximum);
    PutBe32(b, mp.defaultValue);
    PutText(b, mp.description.substr(0, 32));
    return ParamAnswer::Ack(b);
}

// at() finds the entry here because HandleParameter calls this only after count(p) found the PID.
// commandClass is a bit set (1 GET, 2 SET), so a GET-only parameter answers SET with
// UNSUPPORTED_COMMAND_CLASS.
ParamAnswer Manufacturer(DeviceModel& m, bool set, uint16_t p, const Bytes& data) {
    ManufacturerParameter& mp = m.manufacturerParameters.at(p);
    if (!(mp.commandClass & (set ? rdm::kPidSet : rdm::kPidGet))) return NoSuchClass();
    // A behaviour takes over everything after the class check, length checks included, and can
    // change the stored value through its reference.
    if (mp.behaviour) return mp.behaviour(set, data, mp.value);
    if (!set) return ParamAnswer::Ack(mp.value);
    // With pdlSize 0, data of any length is stored; otherwise SET must carry exactly pdlSize
    // bytes.
    if (mp.pdlSize && data.size() != mp.pdlSize) return FormatError();
    mp.value = data;
    return ParamAnswer::Ack();
}

// GET answers two bytes: the current 1-based personality and how many personalities there are.
ParamAnswer PersonalitySetting(DeviceModel& m, bool set, const Bytes& data) {
    if (!set) {
        return ReadOnly(false, data, {m.personality, static_cast<uint8_t>(m.personalities.size())});
    }
    if (data.size() != 1) return FormatError();
    // With three personalities, 1..3 pass; 0 and 4 answer DATA_OUT_OF_RANGE.
    if (data[0] < 1 || data[0] > m.personalities.size()) return OutOfRange();
    // Set before the address check so that Footprint() already gives the new footprint. At address
    // 500, a 24-slot personality ends at 500 + 24 - 1 = 523 > 512, so the address goes back to 1.
    // A 16-slot personality at 497 ends at 512 and keeps its address.
    m.personality = data[0];
    // The address stays where it is when the new footprint still fits.
    if (m.startAddress + m.Footprint() - 1 > 512) m.startAddress = 1;
    return ParamAnswer::Ack();
}

// Answers the number, a two-byte footprint and the description of the personality asked for;
// request {2} on an 8-slot second personality gives 2, 0x0008 and its name.
ParamAnswer PersonalityDescription(const DeviceModel& m, bool set, const Bytes& data) {
    if (set) return NoSuchClass();
    if (data.size() != 1) return FormatError();
    if (data[0] < 1 || data[0] > m.personalities.size()) return OutOfRange();
    const auto& p = m.personalities[data[0] - 1];
    Bytes b{data[0]};
    PutBe16(b, p.Footprint());
    PutText(b, p.description.substr(0, 32));
    return ParamAnswer::Ack(b);
}

ParamAnswer StartAddress(DeviceModel& m, bool set, const Bytes& data) {
    if (!set) {
        Bytes b;
        // A model with no slots answers 0xFFFF, the E1.20 value for a device without a DMX
        // footprint.
        PutBe16(b, m.Footprint() ? m.startAddress : 0xFFFF);
        return ReadOnly(false, data, b);
    }
    if (data.size() != 2) return FormatError();
    uint16_t address = GetBe16(data, 0);
    // The last slot must fit within 512, so footprint 16 allows 1..497 (497 + 15 = 512). A zero
    // footprint counts as one slot, so such a device accepts any of 1..512.
    if (address < 1 || address + std::max<int>(m.Footprint(), 1) - 1 > 512) return OutOfRange();
    m.startAddress = address;
    return ParamAnswer::Ack();
}

// The static empty vector gives a reference that outlives the call when the model has no
// personalities; personality is 1-based, hence the - 1.
const std::vector<SlotDefinition>& Slots(const DeviceModel& m) {
    static const std::vector<SlotDefinition> none;
    return m.personalities.empty() ? none : m.personalities[m.personality - 1].slots;
}

// Each slot adds its two-byte offset and then either its type and two-byte label ID (5 bytes) or
// its default level (3 bytes). An 8-slot personality answers 40 or 24 bytes.
ParamAnswer SlotInfo(const DeviceModel& m, bool set, const Bytes& data, bool defaults) {
    Bytes b;
    const auto& slots = Slots(m);
    for (size_t i = 0; i < slots.size(); ++i) {
        PutBe16(b, static_cast<uint16_t>(i));
        if (defaults) {
            b.push_back(slots[i].defaultValue);
        } else {
            b.push_back(slots[i].type);
            PutBe16(b, slots[i].labelId);
        }
    }
    return ReadOnly(set, data, b);
}

ParamAnswer SlotDescription(const DeviceModel& m, bool set, const Bytes& data) {
    if (set) return NoSuchClass();
    if (data.size() != 2) return FormatError();
    uint16_t slot = GetBe16(data, 0);
    const auto& slots = Slots(m);
    // A slot with an empty description is treated like one that does not exist, so one slot can be
    // refused while the others are described.
    if (slot >= slots.size() || slots[slot].description.empty()) return OutOfRange();
    Bytes b;
    PutBe16(b, slot);
    PutText(b, slots[slot].description.substr(0, 32));
    return ParamAnswer::Ack(b);
}

// Every sensor request must carry one byte, the sensor number, and this is checked before the
// command class. 0xFF means all sensors for SENSOR_VALUE SET and RECORD_SENSORS. For
// SENSOR_DEFINITION it is an ordinary number, and so it is out of range unless there are 256
// sensors.
ParamAnswer Sensor(DeviceModel& m, uint16_t p, bool set, const Bytes& data, Duration now) {
    if (data.size() != 1) return FormatError();
    uint8_t n = data[0];
    bool all = n == 0xFF && p != pid::kSensorDefinition;
    if (!all && n >= m.sensors.size()) return OutOfRange();
    switch (p) {
        case pid::kSensorDefinition:
            if (set) return NoSuchClass();
            return ParamAnswer::Ack(m.sensors[n].Definition(n));
        case pid::kSensorValue:
            // GET for all sensors is refused; only SET with 0xFF resets each sensor and answers
            // AllSensorsValue().
            if (!set) return all ? OutOfRange() : ParamAnswer::Ack(m.sensors[n].Read(n, now));
            if (all) {
                for (size_t i = 0; i < m.sensors.size(); ++i) {
                    m.sensors[i].Reset(static_cast<uint8_t>(i), now);
                }
                return ParamAnswer::Ack(AllSensorsValue());
            }
            return ParamAnswer::Ack(m.sensors[n].Reset(n, now));
        default:  // RECORD_SENSORS
            if (!set) return NoSuchClass();
            for (size_t i = 0; i < m.sensors.size(); ++i) {
                // Sensors without recordSupported are skipped silently, so RECORD_SENSORS still
                // ACKs when asked for one of them.
                if ((all || i == n) && m.sensors[i].recordSupported) m.sensors[i].Record(now);
            }
            return ParamAnswer::Ack();
    }
}

// Handles SELF_TEST_DESCRIPTION (test number plus up to 32 characters of text) and
// PERFORM_SELF_TEST. A GET of PERFORM_SELF_TEST answers 1 while a test is set and 0 otherwise. SET
// 0 clears the test; any other number must be a key of selfTests.
ParamAnswer SelfTest(DeviceModel& m, uint16_t p, bool set, const Bytes& data) {
    if (p == pid::kSelfTestDescription) {
        if (set) return NoSuchClass();
        if (data.size() != 1) return FormatError();
        auto it = m.selfTests.find(data[0]);
        if (it == m.selfTests.end()) return OutOfRange();
        Bytes b{data[0]};
        PutText(b, it->second.substr(0, 32));
        return ParamAnswer::Ack(b);
    }
    if (!set) return ReadOnly(false, data, {static_cast<uint8_t>(m.selfTest ? 1 : 0)});
    if (data.size() != 1) return FormatError();
    if (data[0] != 0 && !m.selfTests.count(data[0])) return OutOfRange();
    m.selfTest = data[0];
    return ParamAnswer::Ack();
}

// LANGUAGE_CAPABILITIES answers the codes back to back. LANGUAGE SET must carry two bytes naming
// an entry of languages: "de" is stored when the list holds it, and "it" answers
// DATA_OUT_OF_RANGE.
ParamAnswer Language(DeviceModel& m, uint16_t p, bool set, const Bytes& data) {
    if (p == pid::kLanguageCapabilities) {
        Bytes b;
        for (const auto& l : m.languages)
            PutText(b, l);
        return ReadOnly(set, data, b);
    }
    if (!set) return ReadOnly(false, data, Text(m.language));
    std::string wanted = TextOf(data);
    if (data.size() != 2) return FormatError();
    if (std::find(m.languages.begin(), m.languages.end(), wanted) == m.languages.end()) {
        return OutOfRange();
    }
    m.language = wanted;
    return ParamAnswer::Ack();
}

}  // namespace

// Manufacturer PIDs absent from manufacturerParameters fall into the switch and end at
// UNKNOWN_PID. Membership of p in m.pids is not looked at here. subDeviceCount only goes to
// DeviceInfo.
ParamAnswer HandleParameter(DeviceModel& m, bool set, uint16_t p, const Bytes& data, Duration now,
                            uint16_t subDeviceCount) {
    if (rdm::IsManufacturerPid(p) && m.manufacturerParameters.count(p)) {
        return Manufacturer(m, set, p, data);
    }
    switch (p) {
        case pid::kSupportedParameters:
            return SupportedParameters(m, set, data);
        case pid::kParameterDescription:
            return ParameterDescription(m, set, data);
        case pid::kDeviceInfo:
            return ReadOnly(set, data, m.DeviceInfo(subDeviceCount));
        case pid::kProductDetailIdList: {
            Bytes b;
            for (uint16_t id : m.productDetails)
                PutBe16(b, id);
            return ReadOnly(set, data, b);
        }
        case pid::kDeviceModelDescription:
            return ReadOnly(set, data, Text(m.modelDescription));
        case pid::kManufacturerLabel:
            return ReadOnly(set, data, Text(m.manufacturerLabel));
        case pid::kDeviceLabel:
            return TextSetting(m.label, set, data);
        case pid::kLanguageCapabilities:
        case pid::kLanguage:
            return Language(m, p, set, data);
        case pid::kSoftwareVersionLabel:
            return ReadOnly(set, data, Text(m.softwareVersionLabel));
        case pid::kBootSoftwareVersionId: {
            Bytes b;
            PutBe32(b, m.bootSoftwareVersionId);
            return ReadOnly(set, data, b);
        }
        case pid::kBootSoftwareVersionLabel:
            return ReadOnly(set, data, Text(m.bootSoftwareVersionLabel));
        case pid::kDmxPersonality:
            return PersonalitySetting(m, set, data);
        case pid::kDmxPersonalityDescription:
            return PersonalityDescription(m, set, data);
        case pid::kDmxStartAddress:
            return StartAddress(m, set, data);
        case pid::kSlotInfo:
            return SlotInfo(m, set, data, false);
        case pid::kDefaultSlotValue:
            return SlotInfo(m, set, data, true);
        case pid::kSlotDescription:
            return SlotDescription(m, set, data);
        case pid::kSensorDefinition:
        case pid::kSensorValue:
        case pid::kRecordSensors:
            return Sensor(m, p, set, data, now);
        case pid::kDeviceHours:
            return CounterSetting(m.deviceHours, set, data);
        case pid::kLampHours:
            return CounterSetting(m.lampHours, set, data);
        case pid::kLampStrikes:
            return CounterSetting(m.lampStrikes, set, data);
        case pid::kDevicePowerCycles:
            return CounterSetting(m.powerCycles, set, data);
        case pid::kLampState:
            // For SET, 0x7F is refused before the general check, and every other value must be
            // 0..3; for GET the maximum plays no part.
            if (set && data.size() == 1 && data[0] == 0x7F)
                return OutOfRange();  // error: read only
            return ByteSetting(m.lampState, set, data, set ? 3 : 0xFF);
        case pid::kLampOnMode:
            return ByteSetting(m.lampOnMode, set, data, 3);
        case pid::kDisplayInvert:
            return ByteSetting(m.displayInvert, set, data, 2);
        case pid::kDisplayLevel:
            return ByteSetting(m.displayLevel, set, data, 0xFF);
        case pid::kPanInvert:
            return ByteSetting(m.panInvert, set, data, 1);
        case pid::kTiltInvert:
            return ByteSetting(m.tiltInvert, set, data, 1);
        case pid::kPanTiltSwap:
            return ByteSetting(m.panTiltSwap, set, data, 1);
        case pid::kIdentifyDevice: {
            // The bool is copied into a byte so that ByteSetting can be reused. On GET or a
            // refused SET, on keeps its old value, so identify does not change.
            uint8_t on = m.identify ? 1 : 0;
            ParamAnswer a = ByteSetting(on, set, data, 1);
            m.identify = on != 0;
            return a;
        }
        case pid::kPowerState:
            // Only 0, 1, 2 and 0xFF pass here; ByteSetting's maximum of 0xFF then lets them
            // through.
            if (set && data.size() == 1 && data[0] > 2 && data[0] != 0xFF) return OutOfRange();
            return ByteSetting(m.powerState, set, data, 0xFF);
        case pid::kPerformSelfTest:
        case pid::kSelfTestDescription:
            return SelfTest(m, p, set, data);
        case pid::kStatusIdDescription: {
            if (set) return NoSuchClass();
            // The answer is the description text alone, cut to 32 characters, with no ID in front.
            if (data.size() != 2) return FormatError();
            auto it = m.statusDescriptions.find(GetBe16(data, 0));
            if (it == m.statusDescriptions.end()) return OutOfRange();
            return ParamAnswer::Ack(Text(it->second));
        }
        case pid::kSubDeviceStatusReportThreshold:
            // Thresholds 0..4 are accepted.
            return ByteSetting(m.statusThreshold, set, data, 4);
        default:
            return ParamAnswer::Nack(rdm::kNrUnknownPid);
    }
}

}  // namespace qelsim
