// A host that ends while the plugin still holds its unit: it loads the plugin module,
// starts output (or input), hands over a level and ends without Disable or Term.
//
//   qel-exit-host return|static|input
//
// return  main returns; the plugin object is left to the toolkit's end;
// static  the plugin module is held by a static and unloaded (destroying the plugin
//         object) only after the application object has gone;
// input   as return, with the input poll running.
//
// Exits 0 when the plugin ran; whatever the plugin's end does happens after that.
#include "HostHelper.h"
#include "HostedPlugin.h"
#include "PluginCatalog.h"
#include "core/AUF_Registry.h"
#include "core/HostSettings.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<LoadedPlugin> g_kept;

}  // namespace

// Where a host that is done leaves its plugin: never destroyed, still reachable, as a
// host's own global would hold it (so the leak checker does not count it). Visible
// outside this file, so that the store is kept.
LoadedPlugin* g_leftBehind = nullptr;

int main(int argc, char** argv) {
    const QString end = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("return");
    if (end != "return" && end != "static" && end != "input") return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QFileInfo module(QStringLiteral(QEL_PLUGIN_MODULE));
    // The unit is found again by name, so Enable opens no window.
    qel::AUF_Registry::SaveValue("PortUsed", QString("DMX-QEL"));
    qel::HostSettings::SaveSetting("ExitHost", "Plugins\\" + module.fileName(), "DMXInActive",
                                   end == "input" ? "True" : "False");

    g_kept = std::make_unique<LoadedPlugin>(
        PluginEntry{module.absoluteFilePath(), module.fileName(), {}});
    if (g_kept->root() == nullptr) {
        std::fprintf(stderr, "not loaded: %s\n", qPrintable(g_kept->errorString()));
        return 1;
    }
    static HostHelper helper;
    HostedPlugin host(g_kept->root());
    host.Init("ExitHost", module.fileName(), &helper);
    if (!host.Enable().value_or(false)) {
        std::fprintf(stderr, "Enable failed\n");
        return 1;
    }
    host.SetChannel(1, 255);
    QApplication::processEvents();
    std::printf("running\n");
    std::fflush(stdout);
    // A host that is done: no Disable, no Term.
    if (end != "static") g_leftBehind = g_kept.release();
    return 0;
}
