/*
 * Registers each device tool view with the form controller under its kName, so a view can be made
 * from its name.
 */
#include "tools/ToolViews.h"

#include "forms/HCF_Form.h"
#include "tools/Device_Clock.h"
#include "tools/Device_DMX.h"
#include "tools/Device_Display.h"
#include "tools/Device_Lamp.h"
#include "tools/Device_PanTilt.h"
#include "tools/Device_Reset.h"
#include "tools/Device_Sensor.h"

namespace qel {

void RegisterToolViews() {
    // A function-local static runs its initialiser once, and C++ guards it across threads, so
    // later calls register nothing again.
    static const bool registered = [] {
        HCF_Form::RegisterView<Device_Sensor>(Device_Sensor::kName);
        HCF_Form::RegisterView<Device_DMX>(Device_DMX::kName);
        HCF_Form::RegisterView<Device_Lamp>(Device_Lamp::kName);
        HCF_Form::RegisterView<Device_Clock>(Device_Clock::kName);
        HCF_Form::RegisterView<Device_Display>(Device_Display::kName);
        HCF_Form::RegisterView<Device_PanTilt>(Device_PanTilt::kName);
        HCF_Form::RegisterView<Device_Reset>(Device_Reset::kName);
        return true;
    }();
    (void)registered;
}

}  // namespace qel
