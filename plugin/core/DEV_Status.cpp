#include "core/DEV_Status.h"

#include "core/AUF_Registry.h"
#include "core/Client.h"
#include "core/ErrHandler.h"
#include "core/VersionText.h"

namespace qel {

using namespace ErrTrap;

namespace {
// What else goes wrong is passed on; quietly for a unit found again after a loss, since
// the person was told of the loss already.
Case Rest(bool quiet) {
    return quiet ? Otherwise() : Otherwise().show();
}
}  // namespace

DEV_Status::DEV_Status(QObject* parent) : QObject(parent) {
    setObjectName("DEV_Status");
}

QString DEV_Status::BuiltInFirmware(int model) {
    switch (model) {
        case 1:
            return QStringLiteral("0.3.010");
        case 2:
            return QStringLiteral("0.0.002");
        default:
            return QStringLiteral("0.0.0");
    }
}

void DEV_Status::Probe(bool reset) {
    ProbeFactory(false);
    ProbeUpdates(false);
    if (reset) hushed_ = false;
}

void DEV_Status::ProbeQuietly() {
    ProbeFactory(true);
    ProbeUpdates(true);
}

void DEV_Status::ProbeFactory(bool quiet) {
    // A unit without the factory command is an ordinary unit, not a failure.
    auto ordinary = On(ErrQEL_CommandInst).then([this](const PluginError&) { factory_ = false; });
    Handler h{"DEV_Status.ProbeFactory", {ordinary, Rest(quiet)}};
    h.run([&] {
        Client::QEL_FactoryProbe(0, 1);
        factory_ = true;
    });
}

void DEV_Status::ProbeUpdates(bool quiet) {
    auto unknown = On(ErrQEL_CommandInst).then([this](const PluginError&) { newer_ = false; });
    Handler h{"DEV_Status.ProbeUpdates", {unknown, Rest(quiet)}};
    h.run([&] {
        const int model = Client::QEL_GetModel();
        AUF_Registry::SaveValue(QStringLiteral("DeviceModel"), model);
        const QString latest = AUF_Registry::LoadText(
            QStringLiteral("ModelFirmware-") + QString::number(model), BuiltInFirmware(model));
        const QString current = Client::QEL_GetFirmwareRev();
        newer_ = IsNewerVersion(latest, current);
    });
}

}  // namespace qel
