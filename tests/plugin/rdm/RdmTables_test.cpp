// The pure lookups: product category, product detail and slot texts, manufacturer names,
// UID forms, DEVICE_INFO fields and PARAMETER_DESCRIPTION data, reply outcomes.
#include "rdm/RdmTables.h"
#include "rdm/RDM_Detail.h"
#include "rdm/RDM_Slot.h"
#include "rdm/RdmDeviceInfo.h"
#include "rdm/RdmManufacturers.h"
#include "rdm/RdmParameterDescription.h"
#include "rdm/RdmReply.h"
#include "rdm/RdmUid.h"

#include "core/ErrTrap.h"
#include "support/GTestQt.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

namespace qel::Rdm {
namespace {

using namespace ErrTrap;
using test::Raised;

// Builds a byte array from plain ints. Each int is narrowed to a char, so values such as 0xFF and
// 0x80 can be written directly.
QByteArray B(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

TEST(RdmTables, CategoryTexts) {
    const struct {
        int category;
        const char* text;
    } cases[] = {
        {0x0000, "Not Declared"},
        {0x0101, "Luminary - Fixed"},
        {0x0106, "Luminary"},
        {0x01FF, "Luminary - Controlable"},
        {0x0200, "Luminary accessory"},
        {0x0205, "Luminary beam controller"},
        {0x0206, "Luminary"},
        {0x0300, "Projector"},
        {0x0402, "Effects - Pyro"},
        {0x0506, "Dimmer"},
        {0x0509, "Dimmer - LED control"},
        {0x0600, "Power"},
        {0x0700, "Scene "},
        {0x0801, "Data Interface - Distribution"},
        {0x0901, "Audio Equipment"},
        {0x0902, "Video Equipment"},
        {0x0903, "Audio Visual"},
        {0x0A01, "Monitoring"},
        {0x7001, "Controller"},
        {0x7100, "Test Equipment"},
        {0x7FFF, "Proprietory Equipment"},
        {0x0B00, "Proprietory Equipment"},
    };
    // Codes not in the table fall back to their group text: 0x0106 reads "Luminary" and 0x0206
    // also reads "Luminary". 0x0B00 shares the text of 0x7FFF.
    for (const auto& c : cases)
        EXPECT_EQ(CategoryText(c.category), c.text) << c.category;
}

TEST(RdmTables, ProductDetailsAndSlots) {
    const struct {
        int id;
        const char* name;
    } details[] = {
        {0x0000, "PRODUCT_DETAIL_NOT_DECLARED"},
        {0x0005, "PRODUCT_DETAIL_FLUROESCENT"},
        {0x0009, "PRODUCT_DETAIL_FLASHTUBE"},
        {0x000A, "Not Defined (10)"},
        {0x0107, "PRODUCT_DETAIL_EFFECTE_DISC"},
        {0x030D, "PRODUCT_DETAIL_HAZARD"},
        {0x040F, "PRODUCT_DETAIL_CONTACTOR"},
        {0x0700, "Not Defined (1792)"},
        {0x0701, "PRODUCT_DETAIL_PROTOCOL_CONVERTOR"},
        {0x0A02, "PRODUCT_DETAIL_CONTROLLABLE_BEAKER"},
        {0x7FFF, "PRODUCT_DETAIL_OTHER"},
        {0xFFFF, "Not Defined (65535)"},
    };
    // Unlisted IDs read "Not Defined (n)" with n in decimal, so 0x000A gives 10 and 0x0700 gives
    // 1792. TypeRef always returns the ID it was given.
    for (const auto& c : details) {
        RDM_Detail d;
        d.Initialise(c.id);
        EXPECT_EQ(d.TypeRef(), c.id);
        EXPECT_EQ(d.TypeName(), c.name);
        EXPECT_EQ(d.DataClass(), "RDM_Detail");
    }
    const struct {
        int id;
        const char* text;
    } slotCases[] = {
        {0x0001, "Intensity"},
        {0x0210, "Colour Semaphore"},
        {0x0502, "Fixture control channel"},
        {0x0503, "Overall speed setting applied to multiple or all parameters"},
        {0x00C9, "Undescribed Slot"},
        {0x0505, "Undescribed Slot"},
    };
    // Unknown slot IDs get the fallback text "Undescribed Slot".
    for (const auto& c : slotCases) {
        RDM_Slot s;
        s.Initialise(c.id);
        EXPECT_EQ(s.Description(), c.text);
        EXPECT_EQ(s.DataClass(), "RDM_Slot");
    }
}

TEST(RdmTables, ManufacturerNames) {
    EXPECT_EQ(ManufacturerName(0x0000), "ESTA");
    // 0x0000 and 0x1234 both read "ESTA".
    EXPECT_EQ(ManufacturerName(0x1234), "ESTA");
    EXPECT_EQ(ManufacturerName(0x0101), "St. Anne Engineering GmbH");
    EXPECT_EQ(ManufacturerName(0x7FF3), "RESERVED FOR PROTOTYPING/EXPERIMENTAL USE ONLY");
    EXPECT_EQ(ManufacturerName(0x0002), "Un-known");
    // Both unlisted and negative IDs read "Un-known".
    EXPECT_EQ(ManufacturerName(-1), "Un-known");
    EXPECT_EQ(ManufacturerCount(), 547);  // every row of the list
}

TEST(RdmTables, UidForms) {
    const QByteArray uid = B({0x7F, 0xF1, 0x00, 0x00, 0x05, 0x75});
    EXPECT_EQ(UidText(uid), "7F F1 00 00 05 75");
    // UidDisplay inserts " : " after the two manufacturer bytes of the spaced text.
    EXPECT_EQ(UidDisplay(UidText(uid)), "7F F1 : 00 00 05 75");
    EXPECT_EQ(UidManufacturer(uid), 0x7FF1);
    // A one-byte UID cannot hold the two manufacturer bytes, so it gives 0.
    EXPECT_EQ(UidManufacturer(B({0x12})), 0);
}

TEST(RdmTables, DeviceInfoFields) {
    // A complete 19-byte record. The software version bytes FF FF FF FE read as a signed 32-bit
    // value, -2, and start-address bytes 01 F5 read as 501.
    const DeviceInfo info(B({1, 0, 0x12, 0x34, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x10, 2, 3,
                             0x01, 0xF5, 0x00, 0x02, 4}));
    EXPECT_TRUE(info.complete());
    EXPECT_EQ(info.protocolVersionShort(), "1.0");
    EXPECT_EQ(info.protocolVersionLong(), "1.00");
    EXPECT_EQ(info.deviceModelId(), 0x1234);
    EXPECT_EQ(info.productCategoryText(), "$0101 - Luminary - Fixed");
    EXPECT_EQ(info.softwareVersionId(), -2);
    EXPECT_EQ(info.dmx512Footprint(), 16);
    EXPECT_EQ(info.personalityUsed(), 2);
    EXPECT_EQ(info.personalityCount(), 3);
    EXPECT_EQ(info.dmx512StartAddress(), 501);
    EXPECT_EQ(info.subDeviceCount(), 2);
    EXPECT_EQ(info.sensorCount(), 4);

    // No footprint, and a start address past the signed range, read as 0.
    for (int hi : {0xFF, 0x80}) {
        QByteArray data = info.data();
        // Byte 14 is the start address's high byte, so the value becomes 0xFFF5 or 0x80F5. Both
        // are negative when read as signed 16-bit.
        data[14] = static_cast<char>(hi);
        EXPECT_EQ(DeviceInfo(data).dmx512StartAddress(), 0) << hi;
    }
    // Short data: fields it does not hold read 0, nothing past it is read.
    const DeviceInfo shortInfo(info.data().left(11));
    EXPECT_FALSE(shortInfo.complete());
    EXPECT_EQ(shortInfo.softwareVersionId(), -2);
    EXPECT_EQ(shortInfo.dmx512Footprint(), 0);
    EXPECT_EQ(shortInfo.sensorCount(), 0);
    EXPECT_EQ(DeviceInfo().protocolVersionLong(), "0.00");
}

TEST(RdmTables, ParameterDescriptions) {
    // The fixed part is 20 bytes, and byte 4 holds the access flags. Per the cases, 3 means both
    // get and set, 1 means get only, and 2 means set only.
    const QByteArray fixed =
        B({0x80, 0x01, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const struct {
        QByteArray data;
        bool getable, setable;
        const char* description;
    } cases[] = {
        {fixed, true, true, "No description available"},
        {fixed + "Fan speed", true, true, "Fan speed"},
        {fixed + QByteArray("Fan\0junk", 8), true, true, "Fan"},
        {fixed + QByteArray("\0junk", 5), true, true, "No description available"},
        {QByteArray(fixed).replace(4, 1, "\x01") + "G", true, false, "G"},
        {QByteArray(fixed).replace(4, 1, "\x02") + "S", false, true, "S"},
    };
    for (const auto& c : cases) {
        const ParameterDescription d = ParseParameterDescription(c.data);
        EXPECT_EQ(d.getable, c.getable);
        EXPECT_EQ(d.setable, c.setable);
        EXPECT_EQ(d.description, c.description);
    }
    // Data shorter than the 20-byte fixed part, including empty input, raises
    // ErrRDM_Response_Format.
    EXPECT_EQ(Raised([&] { ParseParameterDescription(fixed.left(19)); }), ErrRDM_Response_Format);
    EXPECT_EQ(Raised([&] { ParseParameterDescription({}); }), ErrRDM_Response_Format);
}

TEST(RdmReply, KeepsNacksApartFromFailures) {
    // Catch runs the callable. A normal return counts as an ACK, holds the returned data, and
    // reports nackReason -1.
    const Reply ack = Reply::Catch([] { return B({1, 2}); });
    EXPECT_TRUE(ack.ok());
    EXPECT_EQ(ack.data(), B({1, 2}));
    EXPECT_EQ(ack.nackReason(), -1);

    const struct {
        int32_t number;
        Reply::Kind kind;
        int reason;
    } cases[] = {
        {NR_UNKNOWN_PID, Reply::Kind::Nack, 0},
        {NR_WRITE_PROTECT, Reply::Kind::Nack, 4},
        {NR_SUB_DEVICE_OUT_OF_RANGE, Reply::Kind::Nack, 9},
        {ErrRDM_Response_Missing, Reply::Kind::Failed, -1},
        {ErrRDM_Response_ChkSum, Reply::Kind::Failed, -1},
        {ErrAPI_Connection, Reply::Kind::Failed, -1},
    };
    for (const auto& c : cases) {
        // The callable always raises. NR_ numbers become a Nack with their reason (0, 4 or 9
        // here), and any other number becomes Failed with reason -1. error() keeps the number that
        // was raised.
        const Reply r = Reply::Catch([&]() -> QByteArray { ErrRaise(c.number); });
        EXPECT_EQ(r.kind(), c.kind) << c.number;
        EXPECT_EQ(r.nackReason(), c.reason) << c.number;
        EXPECT_EQ(r.error(), c.number);
    }
}

}  // namespace
}  // namespace qel::Rdm
