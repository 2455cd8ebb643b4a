// One status message of a remote device, as one 9-byte record of STATUS_MESSAGES: its
// type in words, its text with the placeholders filled, and the raw fields.
#pragma once

#include "forms/HCF_Data.h"
#include "rdm/StatusText.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace qel {

class RDM_SubDev;

class RDM_Status : public QObject, public HCF_Data {
    Q_OBJECT

  public:
    explicit RDM_Status(QObject* parent = nullptr);

    QString DataClass() const override { return QStringLiteral("RDM_Status"); }

    // Parses the record and builds the texts. A text not in the standard's table comes
    // from the sub-device's STATUS_ID_DESCRIPTION when it offers one; "Sensor %d" asks
    // the sub-device for that sensor's description. `subDev` must outlive the call.
    void Initialise(const QByteArray& record, RDM_SubDev* subDev);

    int SubRef() const { return record_.subDevice; }
    int StatusNum() const { return record_.type; }
    QString StatusTxt() const;  // "3 - Warning"
    QString MsgID() const;      // "$0021"
    QString Value1() const;
    QString Value2() const;
    const QString& Message() const { return message_; }

  private:
    QString MessageText(RDM_SubDev* subDev) const;
    QString SensorDescription(RDM_SubDev* subDev, uint16_t number);

    StatusRecord record_;
    QString message_;
};

}  // namespace qel
