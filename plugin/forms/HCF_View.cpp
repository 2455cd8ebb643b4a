#include "forms/HCF_View.h"

#include "core/ErrHandler.h"
#include "core/Text.h"

namespace qel {

bool ViewData::Accepts(const HCF_Form& form) const {
    if (use_ == Use::Any) return true;
    if (!form.DataIsSet()) return use_ != Use::Of;
    const QString given = form.DataClass();
    if (use_ == Use::None || given != dataClass_)
        ErrTrap::LocalError(QStringLiteral("Class object ") + Quote(given) +
                            QStringLiteral(" not handled"));
    return true;
}

namespace detail {

void ControlSet(QWidget* view, HCF_Form* form, const ViewData& takes,
                const std::function<void()>& initialise) {
    using namespace ErrTrap;
    Handler handler{view->objectName() + QStringLiteral(".Control (Set)"),
                    {On(ErrAPI_DeviceMissig, ErrSYS_Comms, ErrSYS_SubDev, ErrSYS_Device).passOn()}};
    handler.run([&] {
        if (form && takes.Accepts(*form)) initialise();
    });
}

}  // namespace detail
}  // namespace qel
