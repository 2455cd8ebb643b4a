/*
 * Pairs a slot ID with its description from Rdm::SlotDescription, set together.
 */
#include "rdm/RDM_Slot.h"

#include "rdm/RdmTables.h"

namespace qel {

void RDM_Slot::Initialise(int id) {
    id_ = id;
    description_ = Rdm::SlotDescription(id);
}

}  // namespace qel
