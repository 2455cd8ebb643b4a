// The "Broadcast" check box with the label beside it that shows the manufacturer ID a
// broadcast is limited to. Ticking it reads the device's UID, sends the UID's
// manufacturer part to the unit as the broadcast mask and shows it as four hexadecimal
// digits; unticking it empties the label (the unit keeps the mask). A failure unticks the
// box, empties the label and is shown under "Setting Broadcast Mask".
#pragma once

#include <QObject>

class QCheckBox;
class QLabel;

namespace qel {

class BroadcastBox : public QObject {
    Q_OBJECT
  public:
    // `device`: the device index whose manufacturer the mask takes.
    BroadcastBox(QCheckBox* box, QLabel* label, QObject* parent = nullptr);

    void setDevice(int device) { device_ = device; }
    bool ticked() const;

  private:
    void clicked(bool ticked);
    void plain();

    QCheckBox* box_;
    QLabel* label_;
    int device_ = 0;
};

}  // namespace qel
