/*
 * Wraps one RDM parameter of one sub-device. Initialise stores the address and fills the name and
 * flags, either from the catalogue or, for a manufacturer-specific PID, through
 * LoadProprietoryPID's PARAMETER_DESCRIPTION GET. GetValue and SetValue each go through
 * Rdm::Prepare, a Client GET or SET, and Rdm::Decode. The request's expected result type is
 * carried from Prepare into Decode. Errors pass through ErrTrap handlers, and an error the handler
 * absorbs yields a Void value.
 */
#include "rdm/RDM_Call.h"

#include "rdm/RdmCatalogue.h"
#include "rdm/RdmCodec.h"
#include "rdm/RdmParameterDescription.h"

#include "core/Client.h"
#include "core/ErrHandler.h"

namespace qel {

using namespace ErrTrap;
using Rdm::Direction;

namespace {

// A PID as parameter data: two bytes, high byte first, as a GET sends an Integer. An ID
// above 32767 goes as v - 65535, which that encoding turns back into the ID (the pairing
// the status-message IDs use too).
QByteArray PidParameter(int32_t pid, const QString& description) {
    // For example, PID 0x8001 (32769) goes as 32769 - 65535 = -32766.
    const int32_t v = pid < 0x8000 ? pid : pid - 65535;
    return Rdm::Encode(Direction::Get, Rdm::ValueType::Integer, Rdm::Value::Integer(v),
                       description);
}

}  // namespace

RDM_Call::RDM_Call(QObject* parent) : QObject(parent) {
    setObjectName("RDM_Call");
}

bool RDM_Call::ManSpec() const {
    return Rdm::ManSpec(pid_);
}

void RDM_Call::Initialise(int deviceIndex, int subDevice, int32_t pid, bool required) {
    // A missing response here goes through ask() under a title that names the PID, then is raised
    // as ErrSYS_Device.
    Handler h{"RDM_Call.Initialise",
              {On(ErrRDM_Response_Missing)
                   .ask(QStringLiteral("Device PID Error (") + Rdm::PidHex(pid) + QLatin1Char(')'))
                   .raise(ErrSYS_Device)}};
    h.run([&] {
        device_ = deviceIndex;
        subDevice_ = subDevice;
        pid_ = pid;
        required_ = required;
        // Catalogue PIDs only fill description and setable, so getable_ stays false for them; only
        // a device's PARAMETER_DESCRIPTION answer sets it true.
        getable_ = false;
        if (Rdm::ManSpec(pid)) {
            // The manufacturer path returns early, so the catalogue lookup below never runs for
            // it.
            h.step([&] { LoadProprietoryPID(); });
            return;
        }
        const Rdm::Entry entry = Rdm::Lookup(pid);
        description_ = entry.description;
        setable_ = entry.setable;
    });
}

void RDM_Call::LoadProprietoryPID() {
    Handler h{"RDM_Call.LoadProprietoryPID",
              {On(NR_FORMAT_ERROR, NR_DATA_OUT_OF_RANGE)
                   .show(QStringLiteral("Device Parameter Description"))
                   .then([this](const PluginError&) {
                       // A malformed or out-of-range answer keeps the flags as they were and marks
                       // the name as an error.
                       description_ = QStringLiteral("Manufacturer-Spesific PID (Error)");
                   }),
               On(ErrRDM_Response_ChkSum).passOn(),
               On(ErrRDM_Response_Missing)
                   .ask(QStringLiteral("Device - PARAMETER_DESCRIPTION"))
                   .then([this](const PluginError& e) {
                       // A missing answer leaves the parameter neither gettable nor settable,
                       // under the error's own description.
                       description_ = e.description();
                       getable_ = false;
                       setable_ = false;
                   })}};
    h.run([&] {
        // The PID itself is the parameter of the PARAMETER_DESCRIPTION GET, sent to the same
        // device and sub-device.
        const QByteArray request = PidParameter(pid_, description_);
        const QByteArray data = h.step([&] {
            return Client::QEL_RDMGet(device_, subDevice_, Rdm::Pid::ParameterDescription, request);
        });
        const Rdm::ParameterDescription d = Rdm::ParseParameterDescription(data);
        getable_ = d.getable;
        setable_ = d.setable;
        description_ = d.description;
    });
}

Rdm::Value RDM_Call::GetValue(const std::optional<Rdm::Value>& value) {
    Handler h{"RDM_Call.GetValue",
              {On(NR_UNKNOWN_PID)
                   .show(description_ + QStringLiteral(" (") + Rdm::PidHex(pid_) + QLatin1Char(')'))
                   .passOn(),
               On(ErrRDM_Response_Transac, ErrRDM_Response_ChkSum, ErrRDM_Response_Missing,
                  NR_FORMAT_ERROR, NR_DATA_OUT_OF_RANGE, ErrAPI_Connection, ErrAPI_DeviceMissig,
                  ErrAPI_Response_Missing)
                   .passOn()}};
    return h
        .run([&] {
            // Prepare encodes the optional value and also gives the type the response should
            // decode as.
            const Rdm::Request request = Rdm::Prepare(Direction::Get, pid_, description_, value);
            const QByteArray response = Client::QEL_RDMGet(device_, subDevice_, pid_, request.data);
            return Rdm::Decode(Direction::Get, request.result, response);
        })
        .value_or(Rdm::Value());
}

Rdm::Value RDM_Call::SetValue(const std::optional<Rdm::Value>& value, bool broadcast) {
    Handler h{
        "RDM_Call.SetValue",
        {On(ErrRDM_Response_Transac, ErrRDM_Response_Missing, ErrRDM_Response_UnExpected,
            NR_UNKNOWN_PID, NR_FORMAT_ERROR, NR_UNSUPPORTED_COMMAND_CLASS, NR_DATA_OUT_OF_RANGE,
            ErrAPI_Connection, ErrAPI_DeviceMissig, ErrAPI_Response_Missing)
             .passOn()}};
    return h
        .run([&] {
            const Rdm::Request request = Rdm::Prepare(Direction::Set, pid_, description_, value);
            // The SET goes to device index 0 when broadcast is set; the sub-device and PID stay
            // the same.
            const QByteArray response =
                Client::QEL_RDMSet(broadcast ? 0 : device_, subDevice_, pid_, request.data);
            return Rdm::Decode(Direction::Set, request.result, response);
        })
        .value_or(Rdm::Value());
}

}  // namespace qel
