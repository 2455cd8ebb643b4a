#include "core/LibraryBinding.h"

#include "core/PluginError.h"
#include "core/SharedLibraryBinding.h"

#include <utility>

namespace qel {
namespace {

LibraryBinding* g_installed = nullptr;
bool g_ended = false;

// Marks the binding's end, so that a plugin object destroyed later in the process's
// exit gets a failure instead of a call into a binding that is gone.
struct EndingBinding : SharedLibraryBinding {
    ~EndingBinding() override { g_ended = true; }
};

}  // namespace

LibraryBinding& Library() {
    if (g_installed != nullptr) return *g_installed;
    if (g_ended) throw RunTimeError(kErrObjectNotSet);
    static EndingBinding shared;
    return shared;
}

LibraryBinding* SetLibrary(LibraryBinding* binding) {
    return std::exchange(g_installed, binding);
}

}  // namespace qel
