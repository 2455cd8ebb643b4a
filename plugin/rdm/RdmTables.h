// E1.20 codes as display text: product detail IDs and slot definitions.
#pragma once

#include <QString>

namespace qel::Rdm {

// "PRODUCT_DETAIL_..." or "Not Defined (<id in decimal>)".
QString ProductDetailName(int id);
// The slot's description or "Undescribed Slot".
QString SlotDescription(int id);

}  // namespace qel::Rdm
