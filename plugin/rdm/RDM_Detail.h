// One product detail ID of PRODUCT_DETAIL_ID_LIST and its name.
#pragma once

#include "forms/HCF_Data.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace qel {

class RDM_Detail : public QObject, public HCF_Data {
    Q_OBJECT

  public:
    explicit RDM_Detail(QObject* parent = nullptr) : QObject(parent) {}

    QString DataClass() const override { return QStringLiteral("RDM_Detail"); }
    void Initialise(int32_t id) { id_ = id; }
    int32_t TypeRef() const { return id_; }
    QString TypeName() const;

  private:
    int32_t id_ = 0;
};

}  // namespace qel
