/*
 * Shared base of the device tool dialogs: the constructor binds the view to the "RDM_SubDev" data
 * class, TakeSubDev fetches and keeps that sub-device, and static helpers build the heading and
 * fill the model and label lines through a reader the caller supplies. TellRefused is a free
 * function that shows a refused SET in a message box.
 */
#include "tools/ToolView.h"

#include "core/ErrTrap.h"
#include "core/UiServices.h"
#include "rdm/RDM_SubDev.h"
#include "tools/ToolCalls.h"

#include <QLabel>
#include <QPushButton>

namespace qel {

ToolView::ToolView(QWidget* parent)
    : HCF_Dialog(parent, ViewData::Of(QStringLiteral("RDM_SubDev"))) {
    // Removes the title-bar context help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

RDM_SubDev& ToolView::TakeSubDev() {
    // Kept in a QPointer, so SubDev() turns null once the sub-device object is destroyed.
    sub_ = Data<RDM_SubDev>();
    return *sub_;
}

QLabel* ToolView::Heading(const QString& name, const QString& text) {
    // Made without a parent; the caller's layout takes ownership once the label is added.
    auto* label = new QLabel(text);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    // Bold and 1.2 times the default size: 10 point becomes 12.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

QPushButton* ToolView::ExitButton(const QString& name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setToolTip(QStringLiteral("Close View"));
    // So the button does not become the dialog's default and Enter does not close the view.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &QWidget::close);
    return button;
}

void ToolView::ShowIdentity(const RDM_SubDev& sub, QLabel* model, QLabel* label,
                            const TextReader& read) {
    constexpr int32_t kDeviceModelDescription = 0x0080, kDeviceLabel = 0x0082;
    if (ToolCalls::Offered(sub, kDeviceModelDescription)) {
        // The model line keeps its current text when the PID is not offered or the read gives
        // nothing.
        if (const auto text = read(kDeviceModelDescription)) model->setText(*text);
    }
    const bool labelled = ToolCalls::Offered(sub, kDeviceLabel);
    label->setEnabled(labelled);
    if (labelled) {
        if (const auto text = read(kDeviceLabel)) label->setText(*text);
    }
}

void TellRefused(const QString& title, int32_t number) {
    // Any number other than NR_UNSUPPORTED_COMMAND_CLASS gets the "setting" text.
    const QString text =
        number == ErrTrap::NR_UNSUPPORTED_COMMAND_CLASS
            ? QStringLiteral("The remote device does not support 'SET' Command for this Parameter")
            : QStringLiteral("The remote device does not support the setting for this Parameter");
    Ui().messageBox(title, text, MsgIcon::Information, MsgButtons::Ok);
}

}  // namespace qel
