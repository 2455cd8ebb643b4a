// The fixtures on the unit's RDM line, for the RDM commands: discovery, the fixtures the
// unit found, a DEVICE given as index, UID or label, and each fixture's identity and
// patch, read through the client and decoded by the RDM model.
#pragma once

#include "Unit.h"

#include "rdm/RdmDeviceInfo.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace qel::cli {

struct Fixture {
    int index = 0;  // 1-based, in the unit's discovery order
    QByteArray uid;
    QString manufacturer;
    QString model;
    QString label;
    Rdm::DeviceInfo info;
};

class RdmLine {
  public:
    explicit RdmLine(Unit& unit) : unit_(unit) {}

    // Runs discovery on the line to its end; the number of fixtures found.
    int discover();
    // The fixtures the unit knows, discovering first when it knows none.
    int count();
    // DEVICE as an index (1..count), a UID (AAAA:BBBBBBBB, any case) or a label.
    int resolve(const QString& device);
    Fixture read(int index);

    // Requests sent to the unit so far (discovery polls included).
    int requests() const { return requests_; }

  private:
    QByteArray uidOf(int index);
    // A text parameter of the root device; nothing when the fixture does not have it.
    std::optional<QString> text(int index, int32_t pid);

    Unit& unit_;
    int requests_ = 0;
    std::optional<int> count_;
};

// "AAAA:BBBBBBBB" as six bytes; nothing when the text is not a UID.
std::optional<QByteArray> ParseUid(const QString& text);

}  // namespace qel::cli
