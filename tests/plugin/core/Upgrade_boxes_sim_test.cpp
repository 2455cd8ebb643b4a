// The host with the real message boxes, as a person who acts at once uses it: the unit
// is pulled while the input is polled, the person retries, opens the main window again
// and loads a firmware image; the upgrade window fails and is closed as soon as it may
// be, while the probe that follows it fails too. Every box runs its own event loop, in
// which the closed upgrade window is deleted: the host must come through alive.
#include "core/AUF_Registry.h"
#include "core/HostSettings.h"
#include "core/UDC_Interface.h"
#include "simsupport/SimUnitLibrary.h"
#include "support/FirmwareImage.h"
#include "support/InputHelper.h"
#include "support/ModalScript.h"
#include "support/OpenedLinks.h"
#include "support/RealBoxes.h"
#include "support/ViewSession.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::Choose;
using test::ClickOn;

const QString kHost = QStringLiteral("ImpatientHost");
const QString kFile = QStringLiteral("Norvane-QEL.out.so");

std::string Boxes(const test::RealBoxes& boxes) {
    std::string list;
    for (const auto& box : boxes.seen)
        list += box.title.toStdString() + " / " + box.text.toStdString() + " [" +
                box.owner.toStdString() + "]\n";
    return list;
}

TEST(UpgradeBoxesTest, TheUnitLostDuringInputThenAnUpgradeClosedAtOnce) {
    test::RealBoxes boxes;
    test::SimUnitLibrary unit;
    test::OpenedLinks links;
    InputHelper helper;
    UDC_Interface plugin;
    test::ModalScript script;
    QTemporaryDir folder;
    const QString image = test::MakeFirmwareImage(folder.filePath(QStringLiteral("good.FUD")),
                                                  {"--records", "20", "--version", "2.6.1"});
    AUF_Registry::SaveValue("PortUsed", QStringLiteral("DMX-QEL"));
    AUF_Registry::SaveValue("Latest_Software", QString());
    HostSettings::SaveSetting(kHost, "Plugins\\" + kFile, "DMXInActive", "False");
    plugin.Init(kHost, kFile, &helper);
    ASSERT_TRUE(plugin.Enable());

    // Configure, choose In, close the main window: the input poll begins.
    script.when("User_Main", [](QWidget* main) {
        ClickOn(main->findChild<QRadioButton*>("Option_Mode1"));
        main->close();
    });
    EXPECT_TRUE(plugin.Configure());
    EXPECT_EQ(script.pending(), 0u);

    // The unit is pulled: the poll asks Retry or Cancel; the person retries, then
    // acknowledges what follows.
    boxes.answers = {QMessageBox::Retry};
    unit.Unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.seen.size() >= 2; }, 10000)) << Boxes(boxes);
    test::Pause(300);

    // Configure again, File / Load a good image; the upgrade window's poll fails, the
    // person acknowledges it and closes the window at once; the probe after it fails.
    QString status;
    script.when("User_Main", [&](QWidget* main) {
        status = main->findChild<QLabel*>("Panel_Status")->text();
        Choose(main, "Menu_FileOpen");
        main->close();
    });
    script.when("CDW_FileFind", [&](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(image);
        QTest::keyClick(name, Qt::Key_Return);
    });
    script.when("Config_Prog", [](QWidget* view) {
        auto* close = view->findChild<QPushButton*>("Button_Close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return close->isEnabled(); }, 20000));
        ClickOn(close);
    });
    const size_t before = boxes.seen.size();
    plugin.Configure();
    EXPECT_EQ(script.pending(), 0u);
    // The unit is still away: the main window says it is being looked for.
    EXPECT_EQ(status, QStringLiteral("Searching..."));
    // The upgrade window went, and with it nothing that a box was still using.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), QStringLiteral("Config_Prog"));
    // The upgrade window's failure was its own; the probe's, shown while the closed
    // upgrade window waited to be deleted, belongs to the main window.
    ASSERT_EQ(boxes.seen.size(), before + 2) << Boxes(boxes);
    EXPECT_EQ(boxes.seen[before].title, QStringLiteral("Config_Prog.TimerUpdate_Timer"));
    EXPECT_EQ(boxes.seen[before].owner, QStringLiteral("Config_Prog"));
    EXPECT_EQ(boxes.seen[before + 1].title, QStringLiteral("DEV_Status.ProbeFactory"));
    EXPECT_EQ(boxes.seen[before + 1].owner, QStringLiteral("User_Main"));
    for (const auto& box : boxes.seen)
        EXPECT_EQ(box.format, Qt::PlainText);
    plugin.Disable();
    plugin.Term();
}

}  // namespace
}  // namespace qel
