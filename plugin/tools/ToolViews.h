// The device tool windows, made by name through the form controller.
#pragma once

namespace qel {

// Device_Sensor, Device_DMX, Device_Lamp, Device_Clock, Device_Display, Device_PanTilt
// and Device_Reset. Safe to call more than once.
void RegisterToolViews();

}  // namespace qel
