// The RDM windows as a person uses them, against the simulated unit's rigs through the
// library's real code: from the main window's "Configure RDM Fixtures" button to the
// discovery list, the device manager of a fixture, its parameters, identify, labels and
// a manufacturer parameter.
//
// The simulator's headers come first: a member of theirs is named like one of Qt's keywords.
#include "device_model.h"
#include "virtual_device.h"

#include "core/Client.h"
#include "core/ErrTrap.h"
#include "rdm/HexData.h"
#include "simsupport/MainWindowTest.h"
#include "support/ViewSession.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qel {
namespace {

using namespace ErrTrap;
using test::ClickOn;

// These are parameter IDs read straight from the library. Identifying reads 0x1000, whose row in
// the parameter list shows as $1000. 0x0082 is read back after a sub-device is renamed.
constexpr int32_t kIdentify = 0x1000;
constexpr int32_t kDeviceLabel = 0x0082;

// The row of `tree` whose first column holds `key`, or nullptr.
QTreeWidgetItem* RowOf(QTreeWidget* tree, int32_t key) {
    // Keys are compared as decimal text, and the first matching row wins.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QString::number(key)) return tree->topLevelItem(i);
    return nullptr;
}

// The key of the row whose column `column` holds `text`; 0 when none does.
int32_t KeyOf(QTreeWidget* tree, int column, const QString& text) {
    // toInt also gives 0 for text that isn't a number, so callers treat 0 as "not found" and
    // expect row keys to start at 1.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(column) == text)
            return tree->topLevelItem(i)->text(0).toInt();
    return 0;
}

// As the window system delivers a person's click or double click on a row.
void ClickRow(QTreeWidget* tree, int32_t key, Qt::MouseButton button, bool twice) {
    // A failed ASSERT only returns from this helper, so the calling test goes on after it.
    QTreeWidgetItem* row = RowOf(tree, key);
    ASSERT_NE(row, nullptr) << "no row " << key;
    // The row is scrolled into view first, since a row outside the viewport has no usable
    // rectangle and the click would miss.
    tree->scrollToItem(row);
    const QPoint at = tree->visualItemRect(row).center();
    // A single click only selects the row. A double click is sent as this first click followed by
    // the second press, the double-click event and the release.
    QTest::mouseClick(tree->viewport(), button, {}, at);
    if (!twice) return;
    QTest::mousePress(tree->viewport(), button, {}, at);
    QTest::mouseDClick(tree->viewport(), button, {}, at);
    QTest::mouseRelease(tree->viewport(), button, {}, at);
}

// The labels come back in column order, so a test can compare the whole header at once.
QStringList Headers(QTreeWidget* tree) {
    QStringList out;
    for (int c = 0; c < tree->columnCount(); ++c)
        out << tree->headerItem()->text(c);
    return out;
}

// Waits until the discovery window has listed `count` devices and built their models.
bool WaitForModels(QWidget* select, int count, int limitMs = 30000) {
    // The list is ready only when the device count is exactly right and the reset button is
    // enabled again. The button stays disabled while the models are built, so a matching count
    // alone isn't enough. The helper checks every 20 ms and gives false at the limit.
    auto* list = select->findChild<QTreeWidget*>("ListDevices");
    auto* reset = select->findChild<QPushButton*>("ButtonReset");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        if (list->topLevelItemCount() == count && reset->isEnabled()) return true;
        test::Pause(20);
    }
    return false;
}

// The fixture's identify state, asked past the windows.
bool Identifying(int device, int subDevice) {
    // Identify counts as on only for a single byte of 1. An empty or longer answer counts as off.
    return Client::QEL_RDMGet(device, subDevice, kIdentify) == QByteArray(1, '\1');
}

// Each message still waiting becomes its own failure, so tests first clear the messages they
// expect.
void ExpectNoMessages(const test::ScriptedUi& ui) {
    for (const test::ShownMessage& m : ui.messages)
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
}

class RdmViewsTest : public test::MainWindowTest {
  protected:
    // The rig name picks the simulated setup, such as default, crowd or faulty.
    explicit RdmViewsTest(const std::string& rig = "default")
        : MainWindowTest(QStringLiteral("RdmHost"), rig) {
        // Waits for a fixture's queued answer pass in real time, as they do for a person.
        ui.onWait = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    }
    // Connects and presses "Configure RDM Fixtures"; `inSelect` runs in the discovery window.
    void OpenDiscovery() {
        // The main window is scripted to connect and press the RDM button, which brings up the
        // discovery window, and then it closes.
        script.when("User_Main", [this](QWidget* main) {
            Connect(main);
            ClickOn(main->findChild<QWidget*>("Command_RDM"));
            main->close();
        });
    }
    // Double-clicks the device with this UID in the discovery window.
    void OpenDevice(QWidget* select, const QString& uid) {
        // The UID is in column 1, and the row key found there is kept as deviceIndex. Later checks
        // pass it as the device number to Client::QEL_RDMGet.
        auto* list = select->findChild<QTreeWidget*>("ListDevices");
        const int32_t key = KeyOf(list, 1, uid);
        ASSERT_NE(key, 0) << uid.toStdString();
        deviceIndex = key;
        ClickRow(list, key, Qt::LeftButton, true);
    }
    // The rig's fixture whose parameter description is refused is told once while its
    // model is built; nothing else is.
    void ModelsBuilt() {
        // The one expected box is removed here so that ExpectNoMessages at the end of the test
        // passes.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Device Parameter Description");
        ui.messages.clear();
    }
    int deviceIndex = 0;
};

TEST_F(RdmViewsTest, DiscoveryListsTheRigAndTheMovingHeadIsManagedFromIt) {
    OpenDiscovery();
    QString description;
    script.when("Device_Select", [&](QWidget* select) {
        EXPECT_EQ(select->windowTitle(), "Remote Equipment");
        EXPECT_EQ(select->findChild<QLabel*>("LabelInstruction")->text(),
                  "Click on a device in the list below, to open its control window.");
        auto* list = select->findChild<QTreeWidget*>("ListDevices");
        EXPECT_EQ(Headers(list), (QStringList{"Item", "Unique ID", "Description"}));
        EXPECT_EQ(select->findChild<QPushButton*>("ButtonReset")->toolTip(), "Re discover devices");
        EXPECT_EQ(select->findChild<QPushButton*>("ButtonExit")->toolTip(),
                  "Close Device Selector");
        // The default rig has four fixtures.
        ASSERT_TRUE(WaitForModels(select, 4));
        ModelsBuilt();
        QStringList uids;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString uid = list->topLevelItem(i)->text(1);
            uids << uid;
            // The minimal fixture has no model description: its column stays empty.
            EXPECT_EQ(list->topLevelItem(i)->text(2).isEmpty(), uid.startsWith("7F F3"))
                << uid.toStdString();
        }
        // The UIDs are sorted because the list order isn't checked.
        uids.sort();
        EXPECT_EQ(uids, (QStringList{"7F F1 : 00 00 05 75", "7F F1 : 00 00 0A 01",
                                     "7F F2 : 00 00 12 06", "7F F3 : 00 00 00 04"}));
        // Row key minus one is used as the row index, which relies on keys being numbered from 1
        // in row order.
        description = list->topLevelItem(KeyOf(list, 1, "7F F1 : 00 00 05 75") - 1)->text(2);
        test::SaveShot(*select, "rdm", "Device_Select");
        OpenDevice(select, "7F F1 : 00 00 05 75");
        select->close();
    });
    script.when("Device_Manage", [&](QWidget* manage) {
        EXPECT_EQ(manage->windowTitle(), "   Device:  7F F1 : 00 00 05 75");
        EXPECT_EQ(manage->findChild<QLabel*>("LabelModel")->text(), description);
        EXPECT_EQ(manage->findChild<QLabel*>("LabelMaker")->text(), "Lumenwerk Prototypes");
        EXPECT_EQ(manage->findChild<QLabel*>("Label_FirmwareVer")->text(), "Orbit firmware 1.2.3");
        auto* subDevs = manage->findChild<QTreeWidget*>("ListSubDev");
        ASSERT_GE(subDevs->topLevelItemCount(), 1);
        EXPECT_EQ(subDevs->topLevelItem(0)->text(1), "Root Device");
        EXPECT_EQ(subDevs->topLevelItem(0)->text(2), "Stage left spot");

        // The parameters it lists itself; ticking Show adds the required ones in blue.
        auto* params = manage->findChild<QTreeWidget*>("ListParams");
        const int listed = params->topLevelItemCount();
        // Manufacturer parameters such as $8004 are listed and shown in red, while required ones
        // such as $0060 appear only after Show is ticked.
        EXPECT_EQ(KeyOf(params, 1, "$0060"), 0);
        EXPECT_NE(KeyOf(params, 1, "$8004"), 0);
        EXPECT_EQ(RowOf(params, KeyOf(params, 1, "$8004"))->foreground(1).color(),
                  QColor(255, 0, 0));
        ClickOn(manage->findChild<QCheckBox*>("Check_ShowRequired"));
        EXPECT_GT(params->topLevelItemCount(), listed);
        const int32_t info = KeyOf(params, 1, "$0060");
        ASSERT_NE(info, 0);
        EXPECT_EQ(RowOf(params, info)->foreground(2).color(), QColor(0, 0, 255));
        EXPECT_EQ(RowOf(params, info)->text(2), "DEVICE_INFO");
        test::SaveShot(*manage, "rdm", "Device_Manage");

        // Walking the list: every parameter that answers in a box does so under its name.
        ui.messages.clear();
        ClickRow(params, info, Qt::LeftButton, true);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "DEVICE_INFO");
        // The DEVICE_INFO box has 9 lines.
        EXPECT_EQ(ui.messages[0].text.split('\n').size(), 9);
        EXPECT_TRUE(ui.messages[0].text.startsWith("          Protocol Version: 1.00"));
        ui.messages.clear();
        ClickRow(params, KeyOf(params, 1, "$0050"), Qt::LeftButton, true);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "SUPPORTED_PARAMETERS");
        EXPECT_TRUE(ui.messages[0].text.contains("$8004\n"));
        ui.messages.clear();

        // Identify on and off, with the fixture following.
        auto* on = manage->findChild<QPushButton*>("Button_Identify1");
        auto* off = manage->findChild<QPushButton*>("Button_Identify0");
        EXPECT_TRUE(on->isVisible());
        EXPECT_FALSE(off->isVisible());
        ClickOn(on);
        EXPECT_TRUE(off->isVisible());
        EXPECT_FALSE(on->isVisible());
        EXPECT_TRUE(Identifying(deviceIndex, 0));
        // Double-clicking the $1000 row switches identify back off, and the buttons follow.
        ClickRow(params, KeyOf(params, 1, "$1000"), Qt::LeftButton, true);  // the toggle
        EXPECT_FALSE(Identifying(deviceIndex, 0));
        EXPECT_TRUE(on->isVisible());
        ClickOn(on);
        EXPECT_TRUE(Identifying(deviceIndex, 0));
        // Leaving switches it off.
        ClickOn(manage->findChild<QPushButton*>("ButtonExit"));
        EXPECT_FALSE(Identifying(deviceIndex, 0));
    });
    OpenMain();
    // This confirms the device-manager script really ran; otherwise none of its expectations would
    // have been checked.
    EXPECT_TRUE(script.seen.contains("Device_Manage"));
    ExpectNoMessages(ui);
}

TEST_F(RdmViewsTest, ASubDeviceOfTheDimmerRackIsRenamedFromItsRow) {
    OpenDiscovery();
    script.when("Device_Select", [&](QWidget* select) {
        ASSERT_TRUE(WaitForModels(select, 4));
        ModelsBuilt();
        OpenDevice(select, "7F F2 : 00 00 12 06");
        select->close();
    });
    // The label is cut to 32 characters, so the fixture and the row should both show "Truss two,
    // far end, house left d".
    const QString typed = "Truss two, far end, house left dimmer 5";  // 39 characters
    script.when("Device_Manage", [&](QWidget* manage) {
        auto* subDevs = manage->findChild<QTreeWidget*>("ListSubDev");
        ASSERT_GE(subDevs->topLevelItemCount(), 3);
        EXPECT_EQ(subDevs->topLevelItem(1)->text(1), "Sub Dev 001");
        ui.inputs = {typed};
        // Row key 1 is sub-device 1, the one shown as "Sub Dev 001", and the label is read back
        // from sub-device 1. A right click opens the label prompt, which answers with the queued
        // input.
        ClickRow(subDevs, 1, Qt::RightButton, false);
        ASSERT_EQ(ui.inputPrompts.size(), 1u);
        EXPECT_EQ(ui.inputPrompts[0].title, "DEVICE_LABEL");
        EXPECT_EQ(ui.inputPrompts[0].prompt, "Edit the device label");
        EXPECT_EQ(QString::fromLatin1(Client::QEL_RDMGet(deviceIndex, 1, kDeviceLabel)),
                  typed.left(32));
        EXPECT_EQ(RowOf(subDevs, 1)->text(2), typed.left(32));
        manage->close();
    });
    OpenMain();
    ExpectNoMessages(ui);
}

// What a fixture says reaches the device manager as text: markup stays characters,
// control characters are made visible, and no label of the window renders markup.
TEST_F(RdmViewsTest, AFixturesTextsAreShownAsTextNeverAsMarkup) {
    // The fixture's texts are set to markup, a link and control characters before discovery reads
    // them.
    unit.Fixture(0)->Model(0).modelDescription = "<b>x</b><a href=x>y</a>\x07\x1b";
    unit.Fixture(0)->Model(0).softwareVersionLabel = "<h1>1.0</h1>\r\n";
    OpenDiscovery();
    script.when("Device_Select", [&](QWidget* select) {
        ASSERT_TRUE(WaitForModels(select, 4));
        ModelsBuilt();
        OpenDevice(select, "7F F1 : 00 00 05 75");
        select->close();
    });
    script.when("Device_Manage", [&](QWidget* manage) {
        auto* model = manage->findChild<QLabel*>("LabelModel");
        // Each control character is shown as its Unicode control picture: 0x07 becomes U+2407 and
        // 0x1B becomes U+241B.
        EXPECT_EQ(model->text(), QStringLiteral("<b>x</b><a href=x>y</a>\u2407\u241B"));
        EXPECT_EQ(model->textFormat(), Qt::PlainText);
        auto* firmware = manage->findChild<QLabel*>("Label_FirmwareVer");
        // In the same way, CR and LF become U+240D and U+240A.
        EXPECT_EQ(firmware->text(), QStringLiteral("<h1>1.0</h1>\u240D\u240A"));
        // Every label of the window is checked, not just the two that were filled above.
        for (const QLabel* any : manage->findChildren<QLabel*>())
            EXPECT_EQ(any->textFormat(), Qt::PlainText) << any->objectName().toStdString();
        manage->close();
    });
    OpenMain();
    EXPECT_TRUE(script.seen.contains("Device_Manage"));
    ExpectNoMessages(ui);
}

TEST_F(RdmViewsTest, AManufacturerParameterIsReadAndWrittenInHexadecimal) {
    OpenDiscovery();
    script.when("Device_Select", [&](QWidget* select) {
        ASSERT_TRUE(WaitForModels(select, 4));
        ModelsBuilt();
        OpenDevice(select, "7F F1 : 00 00 05 75");
        select->close();
    });
    script.when("Device_Manage", [&](QWidget* manage) {
        auto* params = manage->findChild<QTreeWidget*>("ListParams");
        // Double-clicking $8004 opens the configuration window for that parameter.
        ClickRow(params, KeyOf(params, 1, "$8004"), Qt::LeftButton, true);
        manage->close();
    });
    script.when("Device_Config", [&](QWidget* config) {
        EXPECT_EQ(config->windowTitle(), "Device Configuration");
        EXPECT_EQ(config->findChild<QLabel*>("Label_Heading")->text(),
                  "Handler for PID $8004 (Pan Calibration Offset)");
        auto* tx = config->findChild<QLineEdit*>("Text_DataTX");
        auto* rx = config->findChild<QLabel*>("Label_DataRX");
        auto* set = config->findChild<QPushButton*>("Button_Set");
        EXPECT_TRUE(set->isEnabled());
        // The data is typed in lowercase and shown back in uppercase once Set has sent it.
        tx->setText("01 2c");
        ClickOn(set);
        EXPECT_EQ(tx->text(), "01 2C");
        tx->clear();
        // The field is cleared before Get, so "01 2C" can only come from the fixture's answer.
        ClickOn(config->findChild<QPushButton*>("Button_Get"));
        EXPECT_EQ(rx->text(), "01 2C");
        // What is not hexadecimal is refused before anything is sent.
        const int sent = unit.commands;
        tx->setText("12:34");
        ClickOn(set);
        EXPECT_EQ(unit.commands, sent);
        ASSERT_EQ(ui.messages.size(), 1u)
            << ui.messages[0].title.toStdString() << ": " << ui.messages[0].text.toStdString();
        EXPECT_EQ(ui.messages[0].title, "Invalid Hex Data");
        EXPECT_EQ(ui.messages[0].text, "Please check you send parameter data");
        ui.messages.clear();
        // Broadcast uses the device's manufacturer ID as the unit's mask.
        ClickOn(config->findChild<QCheckBox*>("Check_Broadcast"));
        // The mask shown is the manufacturer part of the UID 7F F1 : 00 00 05 75.
        EXPECT_EQ(config->findChild<QLabel*>("Label_ESTA")->text(), "7FF1");
        test::SaveShot(*config, "rdm", "Device_Config");
        config->close();
    });
    OpenMain();
    ExpectNoMessages(ui);
}

TEST_F(RdmViewsTest, TheMovingHeadsStatusMessagesArePagedThrough) {
    OpenDiscovery();
    script.when("Device_Select", [&](QWidget* select) {
        ASSERT_TRUE(WaitForModels(select, 4));
        ModelsBuilt();
        OpenDevice(select, "7F F1 : 00 00 05 75");
        select->close();
    });
    script.when("Device_Manage", [&](QWidget* manage) {
        auto* params = manage->findChild<QTreeWidget*>("ListParams");
        // Double-clicking $0030 opens the status window.
        ClickRow(params, KeyOf(params, 1, "$0030"), Qt::LeftButton, true);
        manage->close();
    });
    script.when("Device_Status", [&](QWidget* status) {
        EXPECT_EQ(status->windowTitle(), "Device Status");
        EXPECT_EQ(status->findChild<QLabel*>("LabelModel")->text(), "Orbit 575 Spot");
        auto text = [&](const char* name) { return status->findChild<QLabel*>(name)->text(); };
        auto enabled = [&] {
            QString out;
            for (const char* b : {"Button_Home", "Button_Back", "Button_Next", "Button_Last"})
                out += status->findChild<QPushButton*>(b)->isEnabled() ? '1' : '0';
            return out;
        };
        // Opening asks for the last report: nothing was reported yet.
        EXPECT_EQ(text("Label_Description"), "- Nothing to Report -");
        EXPECT_EQ(text("Label_MessageNo"), "No Messages");
        EXPECT_EQ(enabled(), "0000");
        // A refresh asks for advisories and worse: the fixture's four messages.
        ClickOn(status->findChild<QPushButton*>("Button_Refresh"));
        EXPECT_EQ(text("Label_MessageNo"), "Message 1 of 4");
        // The whole count shows.
        auto* messageNo = status->findChild<QLabel*>("Label_MessageNo");
        // The label must be at least as wide as its size hint, so the count isn't clipped.
        EXPECT_GE(messageNo->width(), messageNo->sizeHint().width());
        EXPECT_EQ(enabled(), "0011");
        EXPECT_EQ(text("Label_Status"), "3 - Warning");
        EXPECT_EQ(status->findChild<QLabel*>("Label_Status")->palette().color(QPalette::WindowText),
                  QColor(255, 255, 0));
        EXPECT_EQ(text("Label_ValueData0"), "$0021");
        EXPECT_EQ(text("Label_SubDevID"), "  Root Device");
        test::SaveShot(*status, "rdm", "Device_Status");
        ClickOn(status->findChild<QPushButton*>("Button_Next"));
        EXPECT_EQ(text("Label_MessageNo"), "Message 2 of 4");
        EXPECT_EQ(enabled(), "1111");
        EXPECT_EQ(text("Label_Status"), "2 - Advisory");
        EXPECT_EQ(text("Label_Description"), "  Colour Wheel ready");
        ClickOn(status->findChild<QPushButton*>("Button_Last"));
        EXPECT_EQ(text("Label_MessageNo"), "Message 4 of 4");
        EXPECT_EQ(enabled(), "1100");
        EXPECT_EQ(text("Label_Status"), "4 - Error");
        EXPECT_EQ(status->findChild<QLabel*>("Label_Status")->palette().color(QPalette::WindowText),
                  QColor(255, 0, 0));
        ClickOn(status->findChild<QPushButton*>("Button_Back"));
        EXPECT_EQ(text("Label_MessageNo"), "Message 3 of 4");
        ClickOn(status->findChild<QPushButton*>("Button_Home"));
        EXPECT_EQ(text("Label_MessageNo"), "Message 1 of 4");
        // The messages were handed over: a second refresh adds none, and shows the first.
        ClickOn(status->findChild<QPushButton*>("Button_Last"));
        // The refresh starts from the last message. It still shows 4 messages and jumps back to
        // the first, since the fixture gives up no new ones.
        ClickOn(status->findChild<QPushButton*>("Button_Refresh"));
        EXPECT_EQ(text("Label_MessageNo"), "Message 1 of 4");
        status->close();
    });
    OpenMain();
    EXPECT_TRUE(script.seen.contains("Device_Status"));
    ExpectNoMessages(ui);
}

class CrowdTest : public RdmViewsTest {
  protected:
    // The crowd rig lists 50 fixtures.
    CrowdTest() : RdmViewsTest("crowd") {}
};

TEST_F(CrowdTest, FiftyDevicesAreListedAndReadWhileTheWindowStaysResponsive) {
    OpenDiscovery();
    script.when("Device_Select", [&](QWidget* select) {
        auto* list = select->findChild<QTreeWidget*>("ListDevices");
        auto* reset = select->findChild<QPushButton*>("ButtonReset");
        auto* progress = select->findChild<QLabel*>("LabelProgress");
        // While the models are built the window runs its events: the person sees which
        // device is read, and neither a second start nor a double-click gets in.
        QStringList progressSeen;
        // This stays true only if the reset button was disabled at every tick that showed
        // progress.
        bool resetOffling = true;
        int doubleClicks = 0;
        QTimer look;
        look.setInterval(0);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (progress->text().isEmpty()) return;
            if (!progressSeen.contains(progress->text())) progressSeen << progress->text();
            resetOffling = resetOffling && !reset->isEnabled();
            // The counter goes up on every tick that shows progress, but only the first three
            // ticks with a listed row send a double click. A count above 0 therefore shows that
            // progress was seen.
            if (doubleClicks++ < 3 && list->topLevelItemCount() > 0)
                ClickRow(list, 1, Qt::LeftButton, true);
        });
        look.start();
        ASSERT_TRUE(WaitForModels(select, 50, 60000));
        look.stop();
        EXPECT_TRUE(progressSeen.contains("Reading device 1 of 50"));
        EXPECT_TRUE(progressSeen.contains("Reading device 50 of 50"));
        EXPECT_TRUE(resetOffling);
        EXPECT_GT(doubleClicks, 0);
        EXPECT_TRUE(progress->text().isEmpty());
        // The 50th row is the last one, and 50 is 0x32 in its UID.
        EXPECT_EQ(list->topLevelItem(49)->text(1), "7F F3 : 00 00 00 32");
        select->close();
    });
    OpenMain();
    // No device manager opened from a half-built list.
    EXPECT_FALSE(script.seen.contains("Device_Manage"));
    ExpectNoMessages(ui);
}

class FaultyTest : public RdmViewsTest {
  protected:
    FaultyTest() : RdmViewsTest("faulty") {}
};

TEST_F(FaultyTest, AFixtureThatFailsItsModelIsToldAndTheWindowGivesUpCleanly) {
    OpenDiscovery();
    bool closedByItself = false;
    script.when("Device_Select", [&](QWidget* select) {
        QPointer<QWidget> view(select);
        QElapsedTimer clock;
        clock.start();
        // The window gets up to 60 s to close by itself, and is closed here if it doesn't.
        while (view && view->isVisible() && clock.elapsed() < 60000)
            test::Pause(20);
        closedByItself = !view || !view->isVisible();
        if (view) view->close();
    });
    OpenMain();
    EXPECT_TRUE(closedByItself);
    // The silent fixture was asked about (Cancel), then the device's failure was told.
    QStringList titles;
    for (const test::ShownMessage& m : ui.messages)
        titles << m.title;
    // Only this one title is required, because the other boxes depend on how the fixture fails.
    EXPECT_TRUE(titles.contains("Remote Device Initialisation"))
        << titles.join(" | ").toStdString();
}

TEST(HexDataTest, TypedHexadecimalBecomesBytes) {
    struct Row {
        const char* typed;
        std::optional<QByteArray> bytes;
    };
    // An odd trailing digit is dropped, so "ABC" gives AB. Empty or all-space input gives empty
    // bytes rather than a refusal. Colons, tabs, a 0x prefix and non-hex letters are refused.
    const Row rows[] = {
        {"1a 2B3c", QByteArray::fromHex("1A2B3C")},
        {"ABC", QByteArray::fromHex("AB")},
        {"", QByteArray()},
        {"   ", QByteArray()},
        {"12:34", std::nullopt},
        {"G1", std::nullopt},
        {"0x12", std::nullopt},
        {"ff\t00", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(Rdm::ParseHexData(QString::fromLatin1(row.typed)), row.bytes);
    }
    // HexDump writes uppercase pairs separated by single spaces, and nothing at all for no bytes.
    EXPECT_EQ(Rdm::HexDump(QByteArray::fromHex("1A2B3C")), "1A 2B 3C");
    EXPECT_EQ(Rdm::HexDump(QByteArray()), "");
}

}  // namespace
}  // namespace qel
