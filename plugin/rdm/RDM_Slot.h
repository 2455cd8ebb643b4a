// One DMX slot definition ID and its description.
#pragma once

#include "forms/HCF_Data.h"

#include <QObject>
#include <QString>

namespace qel {

// Also built on the stack by status messages, which only want the description of a slot ID.
class RDM_Slot : public QObject, public HCF_Data {
    Q_OBJECT

  public:
    explicit RDM_Slot(QObject* parent = nullptr) : QObject(parent) {}

    QString DataClass() const override { return QStringLiteral("RDM_Slot"); }
    void Initialise(int id);
    int Id() const { return id_; }
    const QString& Description() const { return description_; }

  private:
    int id_ = 0;
    // Filled by Initialise from the id and not updated afterwards.
    QString description_;
};

}  // namespace qel
