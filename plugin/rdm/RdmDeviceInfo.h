// The fields of DEVICE_INFO parameter data (19 bytes, multi-byte fields high byte first),
// read without touching a byte past the data: a field that the data does not wholly hold
// reads as 0.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qel::Rdm {

inline constexpr int kDeviceInfoSize = 19;

class DeviceInfo {
  public:
    DeviceInfo() = default;
    explicit DeviceInfo(QByteArray data) : data_(std::move(data)) {}

    const QByteArray& data() const { return data_; }
    // All 19 bytes present.
    bool complete() const { return data_.size() >= kDeviceInfoSize; }

    int protocolMajor() const { return U8(1); }
    int protocolMinor() const { return U8(2); }
    int deviceModelId() const { return U16(3); }
    int productCategory() const { return U16(5); }
    int32_t softwareVersionId() const;  // signed
    int dmx512Footprint() const { return U16(11); }
    int personalityUsed() const { return U8(13); }
    int personalityCount() const { return U8(14); }
    int startAddressRaw() const { return U16(15); }
    // Read as a signed 16-bit number: 1 or more, else 0 (0xFFFF, no footprint, gives 0).
    int dmx512StartAddress() const;
    int subDeviceCount() const { return U16(17); }
    int sensorCount() const { return U8(19); }

    // The two written forms of the protocol version: the device's "1.0" and the
    // sub-device's "1.00".
    QString protocolVersionShort() const;
    QString protocolVersionLong() const;
    // "$0101 - Luminary - Fixed".
    QString productCategoryText() const;

  private:
    int U8(int position) const;
    int U16(int position) const;

    QByteArray data_;
};

// The category text of a 16-bit product category, without the number.
QString CategoryText(int category);

}  // namespace qel::Rdm
