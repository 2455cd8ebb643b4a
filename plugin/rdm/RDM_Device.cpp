/*
 * Builds a remote device from its index. Initialise reads the UID and the root DEVICE_INFO, then
 * creates and initialises sub-devices 0 to N. The vector owns them and a re-run rebuilds them. The
 * other accessors read the cached info or UID, except DEVICE_MANUFACTURER, which may ask the
 * root's MANUFACTURER_LABEL call once and cache the answer.
 */
#include "rdm/RDM_Device.h"

#include "rdm/RDM_Call.h"
#include "rdm/RDM_SubDev.h"
#include "rdm/RdmCatalogue.h"
#include "rdm/RdmManufacturers.h"
#include "rdm/RdmUid.h"

#include "core/Client.h"
#include "core/ErrHandler.h"
#include "rdm/RdmCodec.h"

#include <algorithm>
#include <utility>

namespace qel {

using namespace ErrTrap;

namespace {
// E1.20 allows at most 512 sub-devices; a larger count is a malformed DEVICE_INFO, and
// believing it would send thousands of requests nobody answers.
constexpr int kMaxSubDevices = 512;
const QString kDeviceInformation = QStringLiteral("Device Information");
}  // namespace

RDM_Device::RDM_Device(QObject* parent) : QObject(parent) {
    setObjectName("RDM_Device");
}

void RDM_Device::Initialise(int deviceIndex) {
    Handler h{"RDM_Device.Initialise",
              {On(ErrRDM_Response_Format, ErrRDM_Response_Missing, ErrSYS_Device)
                   .show(QStringLiteral("Remote Device Initialisation"))
                   .raise(ErrSYS_Device)}};
    h.run([&] {
        device_ = deviceIndex;
        // Clearing first keeps a re-run from reusing the old manufacturer or sub-devices; exchange
        // empties the vector before the old objects are deleted.
        manufacturer_.clear();
        for (RDM_SubDev* sub : std::exchange(subDevices_, {}))
            delete sub;

        uid_ = Client::QEL_GetDeviceUID(deviceIndex);
        uidText_ = Rdm::UidText(uid_);
        info_ = Rdm::DeviceInfo(Client::QEL_RDMGet(deviceIndex, 0, Rdm::Pid::DeviceInfo));
        if (!info_.complete()) ErrRaise(ErrRDM_Response_Format, kDeviceInformation);

        const int count = info_.subDeviceCount();
        // A count of 32768 or more fails as an overflow before the 512 limit is checked.
        if (count >= 32768) throw RunTimeError(kErrOverflow);
        if (count > kMaxSubDevices) ErrRaise(ErrRDM_Response_Format, kDeviceInformation);
        // count + 1 slots because the root is index 0: a count of 3 builds sub-devices 0, 1, 2 and
        // 3.
        subDevices_.reserve(count + 1);
        for (int s = 0; s <= count; ++s) {
            auto* sub = new RDM_SubDev(this);
            subDevices_.push_back(sub);
            // The sub-device is stored before its Initialise runs, so one that throws is still
            // held and is deleted by the next Initialise.
            sub->Initialise(deviceIndex, s);
        }
    });
}

QString RDM_Device::UID() const {
    return Rdm::UidDisplay(uidText_);
}

QString RDM_Device::PROTOCOL_VERSION() const {
    return info_.protocolVersionShort();
}

QString RDM_Device::PRODUCT_CATEGORY() const {
    return Rdm::CategoryText(info_.productCategory());
}

int RDM_Device::SUB_DEVICE_COUNT() const {
    // Clamped so a device never initialised reports 0 rather than -1.
    return std::max(0, static_cast<int>(subDevices_.size()) - 1);
}

QString RDM_Device::DEVICE_MANUFACTURER() {
    // Only a non-empty name counts as cached, so after a failed label read the next call asks
    // again.
    if (!manufacturer_.isEmpty()) return manufacturer_;
    Handler h{"RDM_Device.DEVICE_MANUFACTURER"};
    h.run([&] {
        const RDM_SubDev* root = SubDev(0);
        if (root != nullptr && root->HasCall(Rdm::Pid::ManufacturerLabel)) {
            const Rdm::Value label = root->ItemPID(Rdm::Pid::ManufacturerLabel)->GetValue();
            // A non-string answer leaves the cache empty and skips the UID fallback.
            if (label.type() != Rdm::ValueType::String) return;  // shown by the call
            manufacturer_ = Rdm::DeviceText(label.toBytes());
            return;
        }
        // Without a root MANUFACTURER_LABEL call, the name comes from the manufacturer ID held in
        // the UID.
        manufacturer_ = Rdm::ManufacturerName(Rdm::UidManufacturer(uid_));
    });
    return manufacturer_;
}

QByteArray RDM_Device::Queue(int statusType) {
    Handler h{
        "RDM_Device.Queue",
        {On(ErrRDM_Response_Missing).ask(QStringLiteral("Message Queue")).raise(ErrSYS_Device)}};
    // Empty bytes when the handler ends the run without a value.
    return h.run([&] { return Client::QEL_QueuedMessage(device_, statusType); })
        .value_or(QByteArray());
}

bool RDM_Device::Fault() const {
    // fault_ only ever turns on through SetFault, so once set it stays true.
    if (fault_) return true;
    return std::any_of(subDevices_.begin(), subDevices_.end(),
                       [](const RDM_SubDev* sub) { return sub->Fault(); });
}

RDM_SubDev* RDM_Device::SubDev(int index) const {
    if (index < 0 || index >= static_cast<int>(subDevices_.size())) return nullptr;
    return subDevices_[index];
}

}  // namespace qel
