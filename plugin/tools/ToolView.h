// What the device tool windows share: each works on one sub-device handed over as its
// data, has a heading, a close button, and tells a refused setting the same way.
#pragma once

#include "forms/HCF_View.h"
#include "rdm/RDM_SubDev.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace qel {

class ToolView : public HCF_Dialog {
    Q_OBJECT
  protected:
    explicit ToolView(QWidget* parent);

    RDM_SubDev* SubDev() const { return sub_; }
    // Takes the sub-device the view was opened with; call first in Initialise.
    RDM_SubDev& TakeSubDev();

    // The heading line at the top of a tool window.
    static QLabel* Heading(const QString& name, const QString& text);
    // The button that closes the view.
    QPushButton* ExitButton(const QString& name, const QString& text);
    // The model description and the device label under the heading: each read when the
    // sub-device offers it, through `read`; the label is disabled when it does not.
    using TextReader = std::function<std::optional<QString>(int32_t pid)>;
    static void ShowIdentity(const RDM_SubDev& sub, QLabel* model, QLabel* label,
                             const TextReader& read);

  private:
    QPointer<RDM_SubDev> sub_;
};

// Tells that the device refused a SET: NR_DATA_OUT_OF_RANGE ("does not support the
// setting") or NR_UNSUPPORTED_COMMAND_CLASS ("does not support 'SET' Command"), in an
// information box under `title`.
void TellRefused(const QString& title, int32_t number);

}  // namespace qel
