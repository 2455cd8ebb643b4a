// Output and input against a unit served by qel-sim on a pseudo-terminal, through the real
// library and its serial backend: the pseudo-terminal goes away (with its server, or the
// unit pulled out) and a new one comes, under another path or the same link; the plugin
// finds the unit again by its name.
#include "core/AUF_Registry.h"
#include "core/ErrTrap.h"
#include "core/HostSettings.h"
#include "core/IO_Tasks.h"
#include "core/UDC_Control.h"
#include "support/InputHelper.h"
#include "support/ScriptedUi.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace qel {
namespace {

const QString kHost = QStringLiteral("SerialHost");
const QString kSection = QStringLiteral("Plugins\\Norvane-QEL.out.so");

// One qel-sim serving the default rig; the library finds its unit under the name
// "DMX-QEL", wherever its pseudo-terminal is.
class SimServer {
  public:
    SimServer() {
        process_.start(QStringLiteral(QEL_SIM), {});
        if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(5000)) return;
        line_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        setenv("QELIO32_PORTS", line_.toLocal8Bit().constData(), 1);
    }
    ~SimServer() { Stop(); }
    // Pulls the unit out, or puts it back: its pseudo-terminal goes, and comes back new
    // under the same link.
    void Toggle() { ::kill(static_cast<pid_t>(process_.processId()), SIGUSR1); }
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        process_.waitForFinished(5000);
    }
    const QString& line() const { return line_; }

  private:
    QProcess process_;
    QString line_;
};

class SerialRecoveryTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
  protected:
    static void SetUpTestSuite() { setenv("QELIO32_DRIVER", "serial", 1); }

    SerialRecoveryTest() {
        AUF_Registry::SaveValue("PortUsed", QString());
        HostSettings::SaveSetting(kHost, kSection, "DMXInActive", "False");
        control.Initialise(&helper, kHost, kSection);
    }

    test::ScriptedUi ui;
    InputHelper helper;
    IO_Tasks tasks;
    UDC_Control control;
};

TEST_P(SerialRecoveryTest, ThePseudoTerminalGoesAndComesBack) {
    const auto [mode, bySignal] = GetParam();
    auto first = std::make_unique<SimServer>();
    ASSERT_TRUE(first->line().endsWith("=DMX-QEL")) << first->line().toStdString();
    FDF_Port& port = control.Port();
    ASSERT_EQ(port.Items(), 1);
    port.SetIndex(1);
    port.Seize();
    control.SetMode(mode);
    control.Begin();
    control.Update(1, 10);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.messages.empty());

    if (bySignal) {
        first->Toggle();
    } else {
        first->Stop();
    }
    // Output finds the loss with its next levels, input with its next poll; an exchange
    // that the pulled unit leaves unanswered may take its whole time-out first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            control.Update(2, 20);
            return control.Recovering();
        },
        10000));
    const size_t told = ui.messages.size();
    EXPECT_EQ(told, mode == 0 ? 1u : 2u);

    std::unique_ptr<SimServer> second;
    if (bySignal) {
        first->Toggle();
    } else {
        second = std::make_unique<SimServer>();
        ASSERT_TRUE(second->line().endsWith("=DMX-QEL"));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !control.Recovering(); }, 2000));
    EXPECT_EQ(port.PortName(), "DMX-QEL");
    if (mode == 0) {
        control.Update(3, 30);
        QCoreApplication::processEvents();
    } else {
        helper.received.clear();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !helper.received.empty(); }, 2000));
    }
    EXPECT_FALSE(control.Recovering());
    EXPECT_EQ(ui.messages.size(), told);
    control.Finish();
    port.Release();
}

// Output and input; the server ended and a new one started, or the unit pulled out and
// put back by the server.
INSTANTIATE_TEST_SUITE_P(OutputAndInput, SerialRecoveryTest,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()));

}  // namespace
}  // namespace qel
