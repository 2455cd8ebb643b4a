// The raw parameter window for a manufacturer-specific parameter: the person types the
// parameter data in hexadecimal, sends it with GET or SET (SET also to every device of the
// same manufacturer at once) and reads the response data in hexadecimal.
#pragma once

#include "forms/HCF_View.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qel {

class RDM_Call;

class Device_Config : public HCF_Dialog {
    Q_OBJECT

  public:
    static inline const QString kName = QStringLiteral("Device_Config");

    explicit Device_Config(QWidget* parent = nullptr);

  private:
    void Initialise() override;
    // The typed data as bytes, the field rewritten in its clean form; nothing (and the
    // person told) when it is not hexadecimal.
    std::optional<QByteArray> Outgoing();
    void GetClick();
    void SetClick();
    void BroadcastClick(bool ticked);
    void ClearEsta();

    QPointer<RDM_Call> call_;
    QLabel* heading_;
    QLineEdit* dataTx_;
    QLabel* dataRx_;
    QPushButton* get_;
    QPushButton* set_;
    QCheckBox* broadcast_;
    QLabel* esta_;
};

}  // namespace qel
