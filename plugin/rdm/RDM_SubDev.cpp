/*
 * Builds the parameter list of one sub-device. Initialise reads SUPPORTED_PARAMETERS and drops
 * duplicates. It adds the PIDs every sub-device gets, plus the root's discovery PIDs. It reads
 * DEVICE_INFO, then sorts by PID and creates one initialised RDM_Call per entry. ItemPID searches
 * that list by PID and ItemSeq reads it by 1-based position. Refresh re-reads only DEVICE_INFO.
 */
#include "rdm/RDM_SubDev.h"

#include "rdm/RDM_Call.h"
#include "rdm/RdmCatalogue.h"
#include "rdm/RdmCodec.h"

#include "core/Client.h"
#include "core/ErrHandler.h"

#include <utility>

namespace qel {

using namespace ErrTrap;
namespace Pid = Rdm::Pid;

namespace {

// listed is true for PIDs the device reported; added ones become required calls.
struct Entry {
    int32_t pid;
    bool listed;
};

// Linear search, so a PID the device already listed keeps listed = true.
void AddOnce(std::vector<Entry>& entries, int32_t pid) {
    for (const Entry& e : entries) {
        if (e.pid == pid) return;
    }
    entries.push_back({pid, false});
}

}  // namespace

RDM_SubDev::RDM_SubDev(QObject* parent) : QObject(parent) {
    setObjectName("RDM_SubDev");
}

Rdm::DeviceInfo RDM_SubDev::ReadDeviceInfo() {
    Rdm::DeviceInfo info(Client::QEL_RDMGet(device_, subDevice_, Pid::DeviceInfo));
    if (!info.complete()) ErrRaise(ErrRDM_Response_Format, QStringLiteral("Device Information"));
    return info;
}

bool RDM_SubDev::Initialise(int deviceIndex, int subDevice) {
    const QString title = subDevice == 0
                              ? QStringLiteral("Root Device ") + QStringLiteral(" Initialisation")
                              : QStringLiteral("Sub Device ") + QString::number(subDevice) +
                                    QStringLiteral(" Initialisation");
    Handler h{
        "RDM_SubDev.Initialise",
        {On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(title).raise(ErrSYS_Comms),
         On(ErrRDM_Response_Missing).ask(title).raise(ErrSYS_Device), On(ErrSYS_Device).passOn()}};
    return h.run([&] {
        device_ = deviceIndex;
        subDevice_ = subDevice;
        for (RDM_Call* call : std::exchange(calls_, {}))
            delete call;

        // These two calls are made first and reused below. AddOnce always puts both PIDs in the
        // list, so each lands once in calls_.
        auto* infoCall = new RDM_Call(this);
        infoCall->Initialise(deviceIndex, subDevice, Pid::DeviceInfo, true);
        auto* supportedCall = new RDM_Call(this);
        supportedCall->Initialise(deviceIndex, subDevice, Pid::SupportedParameters, true);

        const QByteArray supported = h.step(
            [&] { return Client::QEL_RDMGet(deviceIndex, subDevice, Pid::SupportedParameters); });
        std::vector<Entry> entries;
        bool manufacturerListed = false;
        // A trailing odd byte is not a PID; a PID listed twice is one parameter.
        for (const int32_t pid : Rdm::Words(supported)) {
            bool known = false;
            for (const Entry& e : entries)
                known = known || e.pid == pid;
            if (known) continue;
            entries.push_back({pid, true});
            manufacturerListed = manufacturerListed || Rdm::ManSpec(pid);
        }
        // Only the root gets the three discovery PIDs.
        if (subDevice == 0) {
            for (int32_t pid : {Pid::DiscUniqueBranch, Pid::DiscMute, Pid::DiscUnMute})
                AddOnce(entries, pid);
        }
        for (int32_t pid : {Pid::DeviceInfo, Pid::IdentifyDevice, Pid::SupportedParameters,
                            Pid::SoftwareVersionLabel})
            AddOnce(entries, pid);

        info_ = h.step([&] { return ReadDeviceInfo(); });

        // The raw start address is read as signed 16 bits, so only positive values add
        // DMX_START_ADDRESS. A value with the top bit set reads negative and adds nothing.
        if (static_cast<int16_t>(info_.startAddressRaw()) > 0)
            AddOnce(entries, Pid::DmxStartAddress);
        // PARAMETER_DESCRIPTION is added only when the device listed a manufacturer-specific PID.
        if (manufacturerListed) AddOnce(entries, Pid::ParameterDescription);

        // Exchange sort, ascending PID.
        for (size_t i = 0; i + 1 < entries.size(); ++i) {
            for (size_t j = i + 1; j < entries.size(); ++j) {
                // Entries are unique by PID, so no two compare equal and the order is fully
                // ascending.
                if (entries[j].pid < entries[i].pid) std::swap(entries[i], entries[j]);
            }
        }

        calls_.reserve(entries.size());
        for (const Entry& e : entries) {
            if (e.pid == Pid::DeviceInfo) {
                calls_.push_back(infoCall);
            } else if (e.pid == Pid::SupportedParameters) {
                calls_.push_back(supportedCall);
            } else {
                auto* call = new RDM_Call(this);
                calls_.push_back(call);
                // Each call is built and initialised in sorted order; required is true exactly for
                // PIDs the device did not list.
                call->Initialise(deviceIndex, subDevice, e.pid, !e.listed);
            }
        }
    });
}

void RDM_SubDev::Refresh() {
    Handler h{"RDM_SubDev.Refresh"};
    // Only info_ changes; the calls built by Initialise stay as they were.
    h.run([&] { info_ = ReadDeviceInfo(); });
}

QString RDM_SubDev::RDM_PROTOCOL_VERSION() const {
    return info_.protocolVersionLong();
}

QString RDM_SubDev::DEVICE_MODEL_ID() const {
    return QString::number(info_.deviceModelId());
}

QString RDM_SubDev::PRODUCT_CATEGORY() const {
    return info_.productCategoryText();
}

QString RDM_SubDev::SOFTWARE_VERSION_ID() const {
    return QString::number(info_.softwareVersionId());
}

RDM_Call* RDM_SubDev::ItemPID(int32_t pid) const {
    for (RDM_Call* call : calls_) {
        if (call->PID() == pid) return call;
    }
    return nullptr;
}

RDM_Call* RDM_SubDev::ItemSeq(int position) const {
    // 1-based: position 1 is calls_[0], and 0 or anything past CallCount gives nullptr.
    if (position < 1 || position > CallCount()) return nullptr;
    return calls_[position - 1];
}

}  // namespace qel
