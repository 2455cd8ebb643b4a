/*
 * Names a product detail ID through Rdm::ProductDetailName on each call.
 */
#include "rdm/RDM_Detail.h"

#include "rdm/RdmTables.h"

namespace qel {

QString RDM_Detail::TypeName() const {
    return Rdm::ProductDetailName(id_);
}

}  // namespace qel
