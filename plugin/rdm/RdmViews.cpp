/*
 * Registers the four RDM device windows with HCF_Form under their kName.
 */
#include "rdm/RdmViews.h"

#include "forms/HCF_Form.h"
#include "rdm/Device_Config.h"
#include "rdm/Device_Manage.h"
#include "rdm/Device_Select.h"
#include "rdm/Device_Status.h"

namespace qel {

void RegisterRdmViews() {
    // A function-local static runs its initialiser once, so later calls register nothing again.
    static const bool registered = [] {
        HCF_Form::RegisterView<Device_Select>(Device_Select::kName);
        HCF_Form::RegisterView<Device_Manage>(Device_Manage::kName);
        HCF_Form::RegisterView<Device_Config>(Device_Config::kName);
        HCF_Form::RegisterView<Device_Status>(Device_Status::kName);
        return true;
    }();
    (void)registered;
}

}  // namespace qel
