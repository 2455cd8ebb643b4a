// The unit a command works on: the ports the library sees, the one chosen with --port
// (or the only one), opened for the command and released at its end. Every exchange
// runs as one step under the plugin's error handler, so that a lost connection or a
// silent unit is retried as often as the person allowed before it is reported.
#pragma once

#include "CliError.h"
#include "ConsoleUi.h"

#include "core/ErrHandler.h"
#include "core/PluginError.h"

#include <QString>

#include <vector>

namespace qel::cli {

struct PortInfo {
    int index;  // 1-based, as the library counts
    QString name;
};

// A plugin error as the end of a person's line: its text, on one line.
QString DescribeError(const PluginError& error);

class Unit {
  public:
    Unit(ConsoleUi& ui, QString command) : ui_(ui), command_(std::move(command)) {}
    ~Unit();  // releases the port
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // The ports the library sees now (no port may be open).
    std::vector<PortInfo> ports();

    // Chooses the port by number or name (empty: the only unit) and opens it.
    void open(const QString& choice);
    const PortInfo& port() const { return port_; }

    // Runs one exchange with the unit; `what` names it in the failure line.
    template <typename F>
    auto call(const QString& what, F&& f);

    // An exchange whose handler may show an error and go on with an empty result (a
    // parameter GET or SET): that error fails it as any other would.
    template <typename F>
    auto exchange(const QString& what, F&& f);

    // A failure line for `error` met while doing `what`.
    [[noreturn]] void fail(const QString& what, const PluginError& error) const;

  private:
    std::vector<PortInfo> listPorts();

    ConsoleUi& ui_;
    QString command_;
    PortInfo port_{0, {}};
    bool open_ = false;
};

template <typename F>
auto Unit::call(const QString& what, F&& f) {
    using namespace ErrTrap;
    using R = std::invoke_result_t<F&>;
    ui_.newStep();
    Handler h{command_, {On(ErrAPI_Connection, ErrAPI_Response_Missing).ask(), Otherwise()}};
    try {
        if constexpr (std::is_void_v<R>) {
            h.run([&] { h.step(f); });
            ui_.endStep(false);
        } else {
            R result = *h.run([&] { return h.step(f); });
            ui_.endStep(false);
            return result;
        }
    } catch (const PluginError& e) {
        ui_.endStep(true);
        fail(what, e);
    } catch (...) {
        ui_.endStep(true);
        fail(what, AsPluginError(std::current_exception()));
    }
}

template <typename F>
auto Unit::exchange(const QString& what, F&& f) {
    auto result = call(what, std::forward<F>(f));
    if (!ui_.lastStepTexts().isEmpty())
        Failed(what + QStringLiteral(": ") + ui_.lastStepTexts().join(QStringLiteral("; ")));
    return result;
}

}  // namespace qel::cli
