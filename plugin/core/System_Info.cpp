/*
 * Shows the connected unit's identity: a picture, its name as a heading, then caption and value
 * rows for serial number, hardware revision, firmware revision with build, and unique ID. The
 * constructor lays out the grid with empty values. Initialise then asks the unit for each fact
 * through Client calls, each wrapped in the handler's step, and fills the labels in order. A lost
 * connection or missing reply asks the person, and a missing device is shown; both then unload the
 * window with the communication error. Any mouse press on the window closes it.
 */
#include "core/System_Info.h"

#include "core/Client.h"
#include "core/CoreArt.h"
#include "core/ErrHandler.h"
#include "core/StrFormat.h"
#include "core/Text.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

namespace qel {

using namespace ErrTrap;

namespace {
// The cast holds only because the constructor gives this view a QGridLayout before any Value call;
// Value called earlier, or with another layout set, would misuse the pointer.
QGridLayout* Grid(QWidget* view) {
    return static_cast<QGridLayout*>(view->layout());
}
}  // namespace

System_Info::System_Info(QWidget* parent) : HCF_Dialog(parent, QStringLiteral("DEV_Status")) {
    setObjectName("System_Info");
    setWindowTitle(QStringLiteral("  Device Information"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    auto* picture = new QLabel(this);
    picture->setObjectName("Image_Device");
    picture->setPixmap(CoreArt::Device());
    heading_ = new QLabel(this);
    heading_->setObjectName("Label_Name");
    heading_->setTextFormat(Qt::PlainText);
    QFont big = heading_->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    heading_->setFont(big);
    grid->addWidget(picture, 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(heading_, 1, 0, 1, 2, Qt::AlignCenter);
    // Rows 0 and 1 hold the picture and heading across both columns, so these value rows take 2 to
    // 5.
    serial_ = Value("Label_Serial", QStringLiteral("Serial N° :"), 2);
    hardware_ = Value("Label_Hardware", QStringLiteral("Hardware Rev :"), 3);
    firmware_ = Value("Label_Firmware", QStringLiteral("Firmware Rev :"), 4);
    uid_ = Value("Label_UID", QStringLiteral("Unique ID :"), 5);
    // The empty stretching row 6 keeps the rows packed at the top when the window grows.
    grid->setRowStretch(6, 1);
    setMinimumWidth(340);
}

QLabel* System_Info::Value(const QString& name, const QString& caption, int row) {
    auto* title = new QLabel(caption, this);
    title->setObjectName(name + QStringLiteral("Caption"));
    title->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* value = new QLabel(this);
    value->setObjectName(name);
    value->setTextFormat(Qt::PlainText);  // what the unit says, as it says it
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Grid(this)->addWidget(title, row, 0);
    Grid(this)->addWidget(value, row, 1);
    return value;
}

// Splits the ID after its first two bytes with " : " between the parts; an ID shorter than three
// bytes leaves the part after the separator empty.
QString System_Info::UidText(const QByteArray& uid) {
    return HexString(uid.left(2), QStringLiteral(" ")) + QStringLiteral(" : ") +
           HexString(uid.mid(2), QStringLiteral(" "));
}

void System_Info::Initialise() {
    const QString title = QStringLiteral("Local Device Information");
    Handler h{
        objectName() + QStringLiteral(".Initialise"),
        {On(ErrAPI_Connection, ErrAPI_Response_Missing)
             .ask(title)
             .then([this, title](const PluginError&) { ErrUnload(this, ErrSYS_Comms, title); }),
         On(ErrAPI_DeviceMissig).show(title).then([this, title](const PluginError&) {
             ErrUnload(this, ErrSYS_Comms, title);
         })}};
    h.run([&] {
        heading_->setText(ShownText(h.step([] { return Client::QEL_GetName(); })));
        const QString serial = h.step([] { return Client::QEL_GetSerial(); });
        bool number = false;
        // The serial must be a whole number once trimmed: "  0042 " shows as 42, "A12" raises a
        // type mismatch, and anything outside the 32-bit signed range raises an overflow.
        const qlonglong value = serial.trimmed().toLongLong(&number);
        if (!number) throw RunTimeError(kErrTypeMismatch);
        if (value < INT32_MIN || value > INT32_MAX) throw RunTimeError(kErrOverflow);
        serial_->setText(QString::number(value));
        hardware_->setText(ShownText(h.step([] { return Client::QEL_GetHardwareRev(); })));
        const QString revision = h.step([] { return Client::QEL_GetFirmwareRev(); });
        // Revision and build are both fetched before the label is set, so a failure on either
        // leaves the firmware label unchanged.
        const int32_t build = h.step([] { return Client::QEL_GetBuild(); });
        firmware_->setText(ShownText(revision) + QStringLiteral("\n  Build ") +
                           QString::number(build));
        uid_->setText(UidText(h.step([] { return Client::QEL_GetUID(); })));
    });
}

void System_Info::mousePressEvent(QMouseEvent* event) {
    // Accepted here, the press goes no further to any parent before the window closes.
    event->accept();
    close();
}

}  // namespace qel
