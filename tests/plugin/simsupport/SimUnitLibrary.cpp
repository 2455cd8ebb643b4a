/*
 * Stands in for the device-interface library inside the test's process. The constructor resets the
 * library's state, builds a SimDriver from the rig, installs it, and makes this object the
 * plugin's library binding. The destructor undoes these steps in reverse. The LibraryBinding
 * overrides forward to the library's QIO_ entry points, so the plugin's calls run through the
 * library's real code to the simulated units. The remaining methods let the test watch and script
 * those units through driver_'s rig.
 */
#include "simsupport/SimUnitLibrary.h"

#include "drivers/sim_driver.h"
#include "qelio32/qelio32.h"
#include "rig.h"
#include "simsupport/ScriptedResponderFactory.h"
#include "testing.h"
#include "unit.h"

#include <gtest/gtest.h>

namespace qel::test {

SimUnitLibrary::SimUnitLibrary(const std::string& rigName) {
    qelio::testing::ResetLibraryState();
    std::string error;
    // The argument is first tried as the name of a stored rig, then as rig text itself.
    auto rig = qelsim::Rig::Load(rigName, &error);
    if (!rig) rig = qelsim::Rig::Parse(rigName, &error);
    if (!rig) {
        ADD_FAILURE() << "rig " << rigName << ": " << error;
        // The failure is recorded, but setup goes on with a single plain unit, so the test fails
        // instead of dereferencing an empty rig.
        rig = qelsim::Rig::Parse("unit \"DMX-QEL\"\n", &error);
    }
    auto driver = std::make_unique<qelio::SimDriver>(std::move(*rig));
    // driver_ is not owning: the library owns the driver once it is installed, and the pointer
    // stays valid until the destructor installs nullptr.
    driver_ = driver.get();
    qelio::InstallDriver(std::move(driver));
    // The binding in place before is kept so that the destructor can restore it.
    previous_ = SetLibrary(this);
}

SimUnitLibrary::~SimUnitLibrary() {
    // The earlier binding is restored first. The port is freed while the simulated driver is still
    // installed, and only then is the driver removed and the library's state reset.
    SetLibrary(previous_);
    QIO_FreePort();
    qelio::InstallDriver(nullptr);
    qelio::testing::ResetLibraryState();
}

qelsim::Unit& SimUnitLibrary::Unit(size_t index) {
    return driver_->Rig().GetUnit(index);
}

std::shared_ptr<qelsim::VirtualDevice> SimUnitLibrary::Fixture(size_t index, size_t unit) {
    // at() throws std::out_of_range for an index past the fixtures on that unit's line.
    return driver_->Rig().Fixtures(unit).at(index);
}

void SimUnitLibrary::Unplug(size_t unit) {
    driver_->Unplug(unit);
}
void SimUnitLibrary::Replug(size_t unit) {
    driver_->Replug(unit);
}

void SimUnitLibrary::UseScriptedInput(size_t unit) {
    Unit(unit).Input().SetSource(qelsim::InputSource::kScripted);
}

void SimUnitLibrary::Receive(uint8_t startCode, const std::string& levels, size_t unit) {
    Unit(unit).Input().Receive(startCode, qelsim::Bytes(levels.begin(), levels.end()));
}

void SimUnitLibrary::LoseSignal(size_t unit) {
    Unit(unit).Input().LoseSignal();
}

void SimUnitLibrary::AttachScripted(const std::string& kind, uint64_t uid, RdmScript script,
                                    size_t unit) {
    // The scripted fixture shares the unit's simulated time.
    auto responder = MakeScriptedResponder(kind, uid, Unit(unit).Time(), std::move(script));
    if (!responder) {
        ADD_FAILURE() << "no fixture of kind " << kind;
        return;
    }
    Unit(unit).Attach(std::move(responder));
}

std::string SimUnitLibrary::OutputLevels(size_t unit) {
    const qelsim::DmxFrame frame = Unit(unit).Output().Current();
    // A unit that is not sending gives an empty string, not a frame of zeros.
    if (!frame.sending) return {};
    return std::string(frame.levels.begin(), frame.levels.end());
}

int32_t SimUnitLibrary::PortCount() {
    return QIO_PortCount();
}
int32_t SimUnitLibrary::PortName(int32_t port, char* buffer, int32_t size) {
    return QIO_PortName(port, buffer, size);
}
int32_t SimUnitLibrary::OpenPort(int32_t port) {
    return QIO_OpenPort(port);
}
int32_t SimUnitLibrary::FreePort() {
    return QIO_FreePort();
}
int32_t SimUnitLibrary::Command(uint8_t* buffer, int32_t* length) {
    // The count and the hook come before the command reaches the library, so onCommand can change
    // the units' state that this very command then meets.
    ++commands;
    if (onCommand) onCommand();
    return QIO_Command(buffer, length);
}
int32_t SimUnitLibrary::LastError(char* buffer, int32_t size) {
    return QIO_LastError(buffer, size);
}
int32_t SimUnitLibrary::Version(char* buffer, int32_t size) {
    return QIO_Version(buffer, size);
}
int32_t SimUnitLibrary::Reprogram(const char* path) {
    return QIO_Reprogram(path);
}
int32_t SimUnitLibrary::ProgState() {
    return QIO_ProgState();
}

}  // namespace qel::test
