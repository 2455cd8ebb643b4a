// Registers the RDM windows with the form controller, so that they open by name.
#pragma once

namespace qel {

// The discovery window, the device manager, the raw parameter and the status message
// windows. Safe to call more than once.
void RegisterRdmViews();

}  // namespace qel
