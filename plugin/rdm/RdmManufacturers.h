// Names of the ESTA manufacturer IDs, built in from the project's copy of the ESTA list.
#pragma once

#include <QString>

namespace qel::Rdm {

// The registered name of the ID; "ESTA" for 0x0000 and 0x1234; "Un-known" otherwise.
QString ManufacturerName(int id);
// The number of IDs the table holds.
int ManufacturerCount();

}  // namespace qel::Rdm
