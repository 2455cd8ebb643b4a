/*
 * Drives a check box and label pair that sets the unit's broadcast mask from the current device's
 * manufacturer ID. plain() gives the unmarked look used at start, on untick and after a failure.
 * clicked() runs inside an error handler whose fallback restores that look and unticks the box.
 */
#include "tools/BroadcastBox.h"

#include "core/Client.h"
#include "core/ErrHandler.h"
#include "core/StrFormat.h"

#include <QCheckBox>
#include <QLabel>

namespace qel {

BroadcastBox::BroadcastBox(QCheckBox* box, QLabel* label, QObject* parent)
    : QObject(parent), box_(box), label_(label) {
    box_->setText(QStringLiteral("Broadcast"));
    box_->setChecked(false);
    label_->setObjectName(QStringLiteral("Label_ESTA"));
    label_->setFont(QFont(QStringLiteral("Monospace")));
    label_->setAlignment(Qt::AlignCenter);
    // Four digits' width plus a margin, so the label does not change size when the ID appears.
    label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14);
    plain();
    connect(box_, &QCheckBox::clicked, this, &BroadcastBox::clicked);
}

bool BroadcastBox::ticked() const {
    return box_->isChecked();
}

void BroadcastBox::plain() {
    label_->clear();
    label_->setProperty("style", 0);
    label_->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); }"));
}

void BroadcastBox::clicked(bool ticked) {
    using namespace ErrTrap;
    Handler h{QStringLiteral("Setting Broadcast Mask"),
              {Otherwise().show().then([this](const PluginError&) {
                  plain();
                  box_->setChecked(false);
              })}};
    h.runInEvent([&] {
        if (!ticked) {
            plain();
            return;
        }
        // The first two UID bytes are the manufacturer part. The label is changed only after the
        // mask has been sent, so an error raised by either client call leaves it plain.
        const QByteArray manufacturer = Client::QEL_GetDeviceUID(device_).left(2);
        Client::QEL_SetBroadcastMask(Word16(manufacturer, 1, false));
        label_->setText(HexString(manufacturer, QString()));
        // The marked look: the ID stands out as the one a broadcast now reaches.
        label_->setProperty("style", 1);
        label_->setStyleSheet(QStringLiteral(
            "QLabel { border: 1px solid #1d5fa8; background: #dce9f8; color: #0b3d75; "
            "font-weight: bold; }"));
    });
}

}  // namespace qel
