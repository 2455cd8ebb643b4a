/*
 * Registers each core view class with HCF_Form under its name, then the RDM views, so that forms
 * can be created by name.
 */
#include "core/CoreViews.h"

#include "core/Config_Frame.h"
#include "core/Config_Port.h"
#include "core/Config_Prog.h"
#include "core/Help_About.h"
#include "core/Help_Update.h"
#include "core/System_Info.h"
#include "core/User_Main.h"
#include "forms/HCF_Form.h"
#include "rdm/RdmViews.h"

namespace qel {

void RegisterCoreViews() {
    // A function-local static runs the lambda once per process. Later calls only touch the flag,
    // so repeated calls never register a view twice.
    static const bool registered = [] {
        HCF_Form::RegisterView<User_Main>(QStringLiteral("User_Main"));
        HCF_Form::RegisterView<Config_Port>(QStringLiteral("Config_Port"));
        HCF_Form::RegisterView<System_Info>(QStringLiteral("System_Info"));
        HCF_Form::RegisterView<Config_Frame>(Config_Frame::kName);
        HCF_Form::RegisterView<Config_Prog>(Config_Prog::kName);
        HCF_Form::RegisterView<Help_Update>(Help_Update::kName);
        HCF_Form::RegisterView<Help_About>(Help_About::kName);
        // The main window opens the discovery window, which opens the rest.
        RegisterRdmViews();
        return true;
    }();
    (void)registered;
}

}  // namespace qel
