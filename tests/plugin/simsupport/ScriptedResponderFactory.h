// Making a scripted responder needs the simulator's own types: for simsupport's sources.
#pragma once

#include "sim_time.h"
#include "simsupport/ScriptedResponder.h"

namespace qel::test {

// nullptr for a kind of fixture the simulator does not know.
std::shared_ptr<qelsim::RdmResponder> MakeScriptedResponder(const std::string& kind, uint64_t uid,
                                                            qelsim::SharedTime time,
                                                            RdmScript script);

}  // namespace qel::test
