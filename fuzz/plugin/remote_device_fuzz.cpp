// Fuzz target: a remote device whose every answer comes from the input, as the sub-device,
// sensor and status models read them: SUPPORTED_PARAMETERS of any length (odd, long,
// full of manufacturer PIDs), DEVICE_INFO of any length, PARAMETER_DESCRIPTION,
// SENSOR_DEFINITION and SENSOR_VALUE cut short or overlong, STATUS_MESSAGES that are not
// whole records, STATUS_ID_DESCRIPTION texts with any placeholders. Per exchange: a
// status byte (240 and above stand for library failures), a length byte and that many
// reply bytes; when the input runs out the unit falls silent. Boxes are answered Cancel.
#include "NullUi.h"
#include "core/Client.h"
#include "core/LibraryBinding.h"
#include "core/PluginError.h"
#include "rdm/RDM_Call.h"
#include "rdm/RDM_Status.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCatalogue.h"
#include "rdm/StatusText.h"
#include "tools/RDM_Sensor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

class InputLibrary : public qel::LibraryBinding {
  public:
    InputLibrary(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    int32_t Command(uint8_t* buffer, int32_t* length) override {
        if (pos_ + 2 > size_) {
            *length = 0;
            return -3;
        }
        const int status = data_[pos_];
        const size_t wanted = data_[pos_ + 1];
        pos_ += 2;
        const size_t n = std::min(wanted, size_ - pos_);
        std::copy_n(data_ + pos_, n, buffer);
        pos_ += n;
        *length = static_cast<int32_t>(n);
        return status >= 240 ? -(status - 239) * 7 : status;
    }
    // The input has run out and the unit has answered nothing a few times since: what
    // follows would only repeat the silent path, at the cost of an exception each.
    bool Spent() const { return pos_ + 2 > size_ && ++silentAsked_ > 2; }
    int32_t PortCount() override { return 1; }
    int32_t PortName(int32_t, char*, int32_t) override { return 0; }
    int32_t OpenPort(int32_t) override { return 0; }
    int32_t FreePort() override { return 0; }
    int32_t LastError(char*, int32_t) override { return 0; }
    int32_t Version(char*, int32_t) override { return 0; }
    int32_t Reprogram(const char*) override { return 0; }
    int32_t ProgState() override { return 0; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    mutable int silentAsked_ = 0;
};

template <typename F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const qel::PluginError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qel::fuzz::NullUi ui;
    qel::ScopedUi scope(ui);
    InputLibrary library(data, size);
    qel::SetLibrary(&library);
    {
        qel::RDM_SubDev subDev;
        bool built = false;
        Guarded([&] { built = subDev.Initialise(1, 0); });
        if (built) {
            for (int i = 1; i <= subDev.SENSOR_COUNT() && !library.Spent(); ++i) {
                Guarded([&] {
                    qel::RDM_Sensor* sensor = subDev.SensorItem(i);
                    sensor->Update(false);
                    sensor->Str(sensor->ValueNow());
                    sensor->RecordNow();
                });
            }
            Guarded([&] {
                qel::RDM_Call* call = subDev.ItemPID(qel::Rdm::Pid::StatusMessages);
                const QByteArray messages =
                    call != nullptr ? call->GetValue(qel::Rdm::Value::Byte(2)).toBytes()
                                    : qel::Client::QEL_RDMGet(1, 0, qel::Rdm::Pid::StatusMessages);
                for (const QByteArray& record : qel::SplitStatusRecords(messages, "Status")) {
                    qel::RDM_Status status;
                    Guarded([&] { status.Initialise(record, &subDev); });
                }
            });
        }
    }
    qel::SetLibrary(nullptr);
    return 0;
}
