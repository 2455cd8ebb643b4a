/*
 * Tests HCF_Form's handling of views, using Probe dialogs registered by name with what data each
 * one takes. OpenForm on a form looks up the factory, checks the given data's class against what
 * the view takes, runs Initialise only when the data is accepted, and shows the view. A modal open
 * blocks until the view closes, so WhenOpen polls with a timer to act from inside it. A child's
 * close code comes back as a PluginError thrown from the opener's OpenForm, and positions are
 * stored in AUF_Registry in twips. Probe::onInitialise, the view registry, registry settings and
 * ScriptedUi's messages are shared across tests, which is why SetUp and TearDown reset or flush
 * them.
 */
#include "forms/HCF_Form.h"
#include "core/AUF_Registry.h"
#include "core/ErrTrap.h"
#include "core/PluginError.h"
#include "forms/HCF_Data.h"
#include "forms/HCF_View.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace qel;
using qel::test::ScriptedUi;

namespace {

// A data object as the model classes are.
class Model : public QObject, public HCF_Data {
  public:
    // The class name given here is what the form compares with what a view takes.
    explicit Model(QString cls) : cls_(std::move(cls)) {}
    QString DataClass() const override { return cls_; }

  private:
    QString cls_;
};

// A view that records what happens to it; what its set-up does is up to each test.
class Probe : public HCF_Dialog {
  public:
    // The fixed 300 by 200 size is what the centring checks below rely on.
    Probe(QWidget* parent, const ViewData& takes) : HCF_Dialog(parent, takes) { resize(300, 200); }
    // What the set-up of the view "Device_Tool" does besides counting.
    static inline std::function<void(Probe&)> onInitialise;
    // Counts set-up runs, so a test can tell whether data was accepted. continued counts returns
    // from a child through Continue.
    int initialised = 0;
    int continued = 0;
    using HCF_Dialog::BugOut;
    using HCF_Dialog::BugOutLater;
    using HCF_Dialog::Data;

  protected:
    void Initialise() override {
        ++initialised;
        // The hook runs only for Device_Tool, so openers such as Plain and User_Main only count
        // their set-up.
        if (onInitialise && objectName() == "Device_Tool") onInitialise(*this);
    }
    void Continue() override { ++continued; }
};

void RegisterProbe(const QString& name, const ViewData& takes) {
    // takes is captured by value, so each factory keeps what its own view takes.
    HCF_Form::RegisterView(name, [takes](QWidget* parent) { return new Probe(parent, takes); });
}

// Null when no view of that name is loaded or the loaded view is not a Probe.
Probe* Loaded(const QString& name) {
    return dynamic_cast<Probe*>(HCF_Form::LoadedView(name));
}

// Runs `step` from inside the modal showing, once the view `name` is on screen.
void WhenOpen(const QString& name, std::function<void(Probe&)> step) {
    // The timer polls every millisecond until the view is loaded and visible. It then stops and
    // marks itself for deletion before running step, so step runs at most once even if it blocks
    // in a nested modal open.
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, name, step] {
        Probe* view = Loaded(name);
        if (!view || !view->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        step(*view);
    });
    timer->start();
}

// Opens from `form` and gives back the number of the error it raised (0: none).
int32_t OpenGivingError(HCF_Form& form, const QString& name, bool modal, QObject* data) {
    try {
        form.OpenForm(name, modal, data);
    } catch (const PluginError& e) {
        return e.number();
    }
    return 0;
}

class FormFixture : public ::testing::Test {
  protected:
    // Views are registered once for the whole suite. Plain and the Pos_ views take an empty
    // QString, and Plain runs its set-up with RDM_SubDev in the table below.
    static void SetUpTestSuite() {
        RegisterProbe("Device_Tool", "RDM_SubDev");
        RegisterProbe("User_Main", "UDC_Control");
        RegisterProbe("Plain", QString());
        for (const char* name : {"Pos_First", "Pos_Min", "Pos_Range", "Pos_Away"})
            RegisterProbe(name, QString());
        RegisterProbe("Takes_None", ViewData::None());
        RegisterProbe("Takes_Optional", ViewData::OptionalOf("DEV_Status"));
    }
    void SetUp() override {
        Probe::onInitialise = nullptr;
        // Nothing here may leave a modal showing running: close whatever is left.
        watchdog.setSingleShot(true);
        // A step that never closes its view would leave the modal loop running forever. After 10
        // seconds this fails the test and closes every top-level window so OpenForm returns.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a view stayed open";
            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
        });
        watchdog.start(10000);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Deferred deletions are flushed so closed views are unloaded before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScriptedUi ui;
    // The root form has no view of its own, and every top-level OpenForm here goes through it.
    HCF_Form root;
    // Data objects whose class names match what Device_Tool and User_Main take.
    Model subDevice{"RDM_SubDev"};
    Model controller{"UDC_Control"};
    QTimer watchdog;
};

}  // namespace

TEST_F(FormFixture, AViewOpenedByNameIsLinkedToItsDataAndTheChain) {
    bool checked = false;
    WhenOpen("User_Main", [&](Probe& main) {
        HCF_Form* mainForm = main.Form();
        EXPECT_TRUE(main.isModal());
        EXPECT_EQ(main.objectName(), "User_Main");
        EXPECT_EQ(mainForm->DataClass(), "UDC_Control");
        EXPECT_EQ(mainForm->DataObject(), &controller);
        EXPECT_EQ(main.initialised, 1);
        WhenOpen("Device_Tool", [&](Probe& tool) {
            HCF_Form* form = tool.Form();
            EXPECT_TRUE(form->DataIsSet());
            EXPECT_EQ(form->DataClass(), "RDM_SubDev");
            EXPECT_EQ(tool.Data<Model>(), &subDevice);
            // Ancestor(0) is the form's own view, and each higher index goes one opener up.
            EXPECT_EQ(form->Ancestor(0), &tool);
            EXPECT_EQ(form->Ancestor(1), &main);
            EXPECT_EQ(form->Ancestor(2), nullptr);  // the root serves no view
            EXPECT_EQ(form->AncestorForm(), mainForm);
            EXPECT_EQ(tool.parentWidget(), &main);
            EXPECT_TRUE(main.isVisible());  // the opener stays behind a modal child
            checked = true;
            tool.reject();
        });
        // The nested modal open returns 0 after the child rejects. The opener's Continue then runs
        // once and the child is unloaded.
        EXPECT_EQ(OpenGivingError(*mainForm, "Device_Tool", true, &subDevice), 0);
        EXPECT_EQ(main.continued, 1);
        EXPECT_EQ(HCF_Form::LoadedView("Device_Tool"), nullptr);
        main.close();
    });
    root.OpenForm("User_Main", true, &controller);
    EXPECT_TRUE(checked);
    // After closing, no User_Main view stays loaded and no message appeared.
    EXPECT_EQ(HCF_Form::LoadedView("User_Main"), nullptr);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FormFixture, AChildsCodeIsRaisedInTheOpenerOnceAndANormalCloseClearsIt) {
    int32_t first = -1;
    int32_t second = -1;
    WhenOpen("Plain", [&](Probe& opener) {
        // BugOut with a code closes the child, and the code is raised as a PluginError from the
        // opener's OpenForm.
        WhenOpen("Device_Tool", [](Probe& tool) { tool.BugOut(ErrTrap::ErrSYS_Device); });
        first = OpenGivingError(*opener.Form(), "Device_Tool", true, &subDevice);
        WhenOpen("Device_Tool", [](Probe& tool) { tool.close(); });
        // A second opening closed normally raises nothing, and the opener's return code is back to
        // 0, so the earlier code is not raised twice.
        second = OpenGivingError(*opener.Form(), "Device_Tool", true, &subDevice);
        EXPECT_EQ(opener.Form()->ReturnCode(), 0);
        opener.close();
    });
    root.OpenForm("Plain", true);
    EXPECT_EQ(first, ErrTrap::ErrSYS_Device);
    EXPECT_EQ(second, 0);
}

// A failure the child already showed reaches the opener marked as shown, so that the
// opener's handler does not show it again; a bare code never counts as shown.
TEST_F(FormFixture, AFailureTheChildShowedIsRaisedInTheOpenerAsShown) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        std::optional<PluginError> raised;
        std::optional<PluginError> later;
        auto openTool = [&](Probe& opener, std::optional<PluginError>& into) {
            try {
                opener.Form()->OpenForm("Device_Tool", true, &subDevice);
            } catch (const PluginError& e) {
                into = e;
            }
        };
        WhenOpen("Plain", [&](Probe& opener) {
            WhenOpen("Device_Tool", [shown](Probe& tool) {
                // The fourth argument is the shown flag, carried through to the opener's
                // exception.
                tool.BugOut(PluginError(ErrTrap::ErrAPI_ProgFile_Corrupt, "Config_Prog",
                                        "Binary File failed Integrity Check", shown));
            });
            openTool(opener, raised);
            // A bare code comes after it, to show the flag does not stick to later failures.
            WhenOpen("Device_Tool", [](Probe& tool) { tool.BugOut(ErrTrap::ErrSYS_Device); });
            openTool(opener, later);
            opener.close();
        });
        root.OpenForm("Plain", true);
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->number(), ErrTrap::ErrAPI_ProgFile_Corrupt);
        EXPECT_EQ(raised->shown(), shown);
        ASSERT_TRUE(later);
        EXPECT_EQ(later->number(), ErrTrap::ErrSYS_Device);
        EXPECT_FALSE(later->shown());
    }
}

TEST_F(FormFixture, AViewWhoseSetUpFailsClosesShortlyAfterAndItsOpenerReportsTheCode) {
    bool wasShown = false;
    Probe::onInitialise = [&](Probe& tool) {
        // BugOutLater closes with the code after the set-up. The zero-delay timer records whether
        // the view reached the screen first.
        tool.BugOutLater(ErrTrap::ErrSYS_Comms);
        QTimer::singleShot(0, &tool, [&] { wasShown = tool.isVisible(); });
    };
    int32_t raised = -1;
    WhenOpen("Plain", [&](Probe& opener) {
        raised = OpenGivingError(*opener.Form(), "Device_Tool", true, &subDevice);
        opener.close();
    });
    root.OpenForm("Plain", true);
    EXPECT_TRUE(wasShown);
    // The opener receives the code once the view has closed.
    EXPECT_EQ(raised, ErrTrap::ErrSYS_Comms);
}

TEST_F(FormFixture, AnOpenerThatClosesWhileItsChildShowsLivesUntilTheChildCloses) {
    QPointer<Probe> opener;
    bool openerAliveAfterChild = false;
    WhenOpen("Plain", [&](Probe& plain) {
        opener = &plain;
        WhenOpen("Device_Tool", [&](Probe& tool) {
            // Closing the opener's form while its modal child shows hides the opener. The child
            // stays up, and the opener is not deleted even when deferred deletions are flushed.
            plain.Form()->BugOut(0);  // as a timer of the opener giving up would
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(plain.isVisible());
            EXPECT_TRUE(tool.isVisible());
            tool.close();
        });
        EXPECT_EQ(OpenGivingError(*plain.Form(), "Device_Tool", true, &subDevice), 0);
        // The opener is still alive after the nested OpenForm returned, so the rest of the step
        // runs on a live object.
        openerAliveAfterChild = !opener.isNull();
    });
    root.OpenForm("Plain", true);
    EXPECT_TRUE(openerAliveAfterChild);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The opener is deleted only when deferred deletions are flushed after the outer open returns.
    EXPECT_TRUE(opener.isNull());
}

TEST_F(FormFixture, DataOfAnotherClassIsToldAndTheViewOpensEmpty) {
    Model port{"FDF_Port"};
    int initialised = -1;
    WhenOpen("Device_Tool", [&](Probe& tool) {
        initialised = tool.initialised;
        tool.close();
    });
    // FDF_Port is not what Device_Tool takes, so the view opens with no set-up and one message
    // names the refused class.
    root.OpenForm("Device_Tool", true, &port);
    EXPECT_EQ(initialised, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Device_Tool.Control (Set)");
    EXPECT_EQ(ui.messages[0].text, "Class object \"FDF_Port\" not handled");

    WhenOpen("Device_Tool", [&](Probe& tool) {
        initialised = tool.initialised;
        EXPECT_FALSE(tool.Form()->DataIsSet());
        // Without data the form reports no data and the class "Not Stated", and nothing is told.
        EXPECT_EQ(tool.Form()->DataClass(), "Not Stated");
        tool.close();
    });
    root.OpenForm("Device_Tool", true);
    EXPECT_EQ(initialised, 0);  // no data: no set-up, no message
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(FormFixture, WhatAViewTakesDecidesWhetherItsSetUpRunsAndWhatIsRefused) {
    Model status{"DEV_Status"};
    struct Row {
        const char* view;
        QObject* data;
        bool setUp;
        const char* refused;  // the class named in the message, or null for none
    };
    // Each row gives the view, the data given, whether set-up ran, and the class a refusal names.
    // For example, Takes_Optional runs its set-up with nothing or with DEV_Status but refuses
    // UDC_Control, while Takes_None runs only with nothing.
    const Row rows[] = {
        {"Device_Tool", &subDevice, true, nullptr},
        {"Device_Tool", nullptr, false, nullptr},
        {"Device_Tool", &status, false, "DEV_Status"},
        {"Takes_None", nullptr, true, nullptr},
        {"Takes_None", &subDevice, false, "RDM_SubDev"},
        {"Takes_Optional", nullptr, true, nullptr},
        {"Takes_Optional", &status, true, nullptr},
        {"Takes_Optional", &controller, false, "UDC_Control"},
        {"Plain", &subDevice, true, nullptr},
    };
    for (const Row& row : rows) {
        // The trace names the data's class, read through HCF_Data.
        SCOPED_TRACE(std::string(row.view) + " given " +
                     (row.data ? dynamic_cast<HCF_Data*>(row.data)->DataClass().toStdString()
                               : std::string("nothing")));
        ui.messages.clear();
        int initialised = -1;
        WhenOpen(row.view, [&](Probe& view) {
            initialised = view.initialised;
            view.close();
        });
        root.OpenForm(row.view, true, row.data);
        EXPECT_EQ(initialised, row.setUp ? 1 : 0);
        if (row.refused == nullptr) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, QString(row.view) + ".Control (Set)");
            EXPECT_EQ(ui.messages[0].text,
                      QStringLiteral("Class object \"%1\" not handled").arg(row.refused));
        }
        // Flushed so the closed view is unloaded before the next row opens it again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FormFixture, EscapeClosesADialogViewAsItsCloseButtonDoes) {
    bool closedSeen = false;
    WhenOpen("Plain", [&](Probe& view) {
        QObject::connect(view.Form(), &HCF_Form::Closed, [&] { closedSeen = true; });
        // Escape must end in the same close as the close button: Closed is emitted and the view
        // unloads.
        QTest::keyClick(&view, Qt::Key_Escape);
    });
    root.OpenForm("Plain", true);
    EXPECT_TRUE(closedSeen);  // closed, not merely hidden: nothing stays loaded
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(HCF_Form::LoadedView("Plain"), nullptr);
}

// The labels of a view show outside text, so whatever a label holds is shown as
// characters: labels built with the view, ones handed over inside a box built elsewhere,
// and ones added while the view is on screen. A label that asks for rich text (a link of
// the plugin's own) keeps it.
TEST_F(FormFixture, EveryLabelOfAViewShowsPlainTextUnlessItAsksForRichText) {
    // The markup holds a link; shown as plain text it would appear as its literal characters.
    const QString markup = QStringLiteral("<b>x</b><a href=\"x\">y</a>");
    QPointer<QLabel> link;
    Probe::onInitialise = [&](Probe& view) {
        auto* layout = new QVBoxLayout(&view);
        auto* built = new QLabel(markup, &view);
        built->setObjectName("Built");
        layout->addWidget(built);
        auto* box = new QGroupBox;  // built apart, with its label, and handed over whole
        auto* inside = new QLabel(markup, box);
        inside->setObjectName("Inside");
        (new QVBoxLayout(box))->addWidget(inside);
        layout->addWidget(box);
        // This label asks for rich text itself and has no object name, hence the empty name in the
        // expected list.
        link = new QLabel(markup);
        link->setTextFormat(Qt::RichText);
        layout->addWidget(link);
    };
    std::vector<std::pair<QString, Qt::TextFormat>> seen;
    WhenOpen("Device_Tool", [&](Probe& view) {
        auto* later = new QLabel;
        later->setObjectName("Later");
        view.layout()->addWidget(later);
        // The text is set after the label has joined the view on screen.
        later->setText(markup);
        QTest::qWait(20);  // it is shown by the layout, a little later
        for (const QLabel* label : view.findChildren<QLabel*>())
            seen.emplace_back(label->objectName(), label->textFormat());
        view.close();
    });
    root.OpenForm("Device_Tool", true, &subDevice);
    using Seen = std::vector<std::pair<QString, Qt::TextFormat>>;
    // The order follows findChildren, and only the label that set RichText kept it.
    EXPECT_EQ(seen, (Seen{{"Built", Qt::PlainText},
                          {"Inside", Qt::PlainText},
                          {"", Qt::RichText},
                          {"Later", Qt::PlainText}}));
}

TEST_F(FormFixture, SetUpFailuresReachTheOpenerAsTheViewsCaseListSays) {
    struct Case {
        int32_t raised;
        bool shown;  // under "Device_Tool.Control (Set)"
    };
    // For each code, whether the set-up's failure is shown under the data setter's title before it
    // reaches the opener; only ErrQEL_Constraint is shown.
    const Case cases[] = {{ErrTrap::ErrSYS_Comms, false},
                          {ErrTrap::ErrAPI_DeviceMissig, false},
                          {ErrTrap::ErrSYS_Device, false},
                          {ErrTrap::ErrQEL_Constraint, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raised);
        ui.messages.clear();
        // The set-up raises the low 12 bits of the code, and the opener must receive the full
        // number, c.raised.
        Probe::onInitialise = [&](Probe&) { ErrTrap::ErrRaise(c.raised & 0xFFF); };
        EXPECT_EQ(OpenGivingError(root, "Device_Tool", true, &subDevice), c.raised);
        // A failing set-up leaves no view loaded.
        EXPECT_EQ(HCF_Form::LoadedView("Device_Tool"), nullptr);
        EXPECT_EQ(ui.messages.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(ui.messages[0].title, "Device_Tool.Control (Set)");
        }
    }
    // A local error of the set-up is shown there and the view opens.
    ui.messages.clear();
    Probe::onInitialise = [](Probe&) {
        ErrTrap::LocalError("Sub device not able to handle command");
    };
    WhenOpen("Device_Tool", [](Probe& tool) { tool.close(); });
    // A local error does not propagate: OpenForm returns 0 and the one message carries its text.
    EXPECT_EQ(OpenGivingError(root, "Device_Tool", true, &subDevice), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Sub device not able to handle command");
}

TEST_F(FormFixture, AViewThatUnloadsItselfDuringSetUpLeavesItsCodeForTheOpener) {
    Probe::onInitialise = [](Probe& tool) {
        // ErrUnload closes the view from inside its set-up, given the low 12 bits of
        // ErrAPI_Connection and a place name.
        ErrTrap::ErrUnload(&tool, ErrTrap::ErrAPI_Connection & 0xFFF, "Device_Tool.Initialise");
    };
    int32_t number = 0;
    try {
        root.OpenForm("Device_Tool", true, &subDevice);
    } catch (const PluginError& e) {
        number = e.number();
        EXPECT_EQ(ErrTrap::ErrCode(std::current_exception()), ErrTrap::ErrAPI_Connection);
    }
    // The thrown number is kErrObjectUnloaded, while ErrCode on the same exception gives
    // ErrAPI_Connection back.
    EXPECT_EQ(number, kErrObjectUnloaded);
    EXPECT_EQ(HCF_Form::LoadedView("Device_Tool"), nullptr);

    // Closing with a code from inside the set-up: never shown, the code raised at once.
    Probe::onInitialise = [](Probe& tool) { tool.BugOut(ErrTrap::ErrSYS_SubDev); };
    // A BugOut from the set-up under the root raises nothing there.
    EXPECT_EQ(OpenGivingError(root, "Device_Tool", true, &subDevice), 0);  // the root has no view
    HCF_Form mid;
    // mid is linked with root as its ancestor but has no view, and opening from it also raises
    // nothing.
    mid.Initialise(nullptr, &root);
    EXPECT_EQ(OpenGivingError(mid, "Device_Tool", true, &subDevice), 0);
}

TEST_F(FormFixture, PositionsAreKeptInTwipsBetweenOpenings) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint first;
    WhenOpen("Pos_First", [&](Probe& view) {
        // The first opening, with nothing stored, is centred on the primary screen using the 300
        // by 200 size.
        first = view.pos();
        view.move(120, 90);
        view.close();
    });
    root.OpenForm("Pos_First", true);
    EXPECT_EQ(first, QPoint((screen.width() - 300) / 2, (screen.height() - 200) / 2));
    // 120 and 90 pixels are stored as 1800 and 1350 twips, 15 twips per pixel.
    EXPECT_EQ(AUF_Registry::LoadInt("Pos_First_PosX", -1), 1800);
    EXPECT_EQ(AUF_Registry::LoadInt("Pos_First_PosY", -1), 1350);

    QPoint second;
    WhenOpen("Pos_First", [&](Probe& view) {
        second = view.pos();
        view.close();
    });
    root.OpenForm("Pos_First", true);
    // The second opening reads the twips back and lands at 120, 90.
    EXPECT_EQ(second, QPoint(120, 90));
}

TEST_F(FormFixture, AMinimisedViewKeepsItsEarlierPosition) {
    AUF_Registry::SaveValue("Pos_Min_PosX", 600);
    AUF_Registry::SaveValue("Pos_Min_PosY", 450);
    WhenOpen("Pos_Min", [](Probe& view) {
        // The stored 600 and 450 twips are 40 and 30 pixels.
        EXPECT_EQ(view.pos(), QPoint(40, 30));
        view.move(200, 200);
        // Moved and then minimised before closing, so the stored place stays at 600, 450 rather
        // than taking the move.
        view.showMinimized();
        view.close();
    });
    root.OpenForm("Pos_Min", true);
    EXPECT_EQ(AUF_Registry::LoadInt("Pos_Min_PosX", -1), 600);
    EXPECT_EQ(AUF_Registry::LoadInt("Pos_Min_PosY", -1), 450);
}

TEST_F(FormFixture, PositionsBeyondSixteenBitsAreKeptAtTheirLimits) {
    WhenOpen("Pos_Range", [](Probe& view) {
        view.move(-50, 3000);  // left of the screen; 45000 twips down
        view.close();
    });
    root.OpenForm("Pos_Range", true);
    // -50 pixels is stored as 0, and 3000 pixels (45000 twips) as 32767, the largest signed 16-bit
    // value.
    EXPECT_EQ(AUF_Registry::LoadInt("Pos_Range_PosX", -1), 0);
    EXPECT_EQ(AUF_Registry::LoadInt("Pos_Range_PosY", -1), 32767);

    // A stored place on no screen opens centred.
    AUF_Registry::SaveValue("Pos_Away_PosX", 30000);
    // 30000 twips is 2000 pixels each way.
    AUF_Registry::SaveValue("Pos_Away_PosY", 30000);
    QPoint at;
    WhenOpen("Pos_Away", [&](Probe& view) {
        at = view.pos();
        view.close();
    });
    root.OpenForm("Pos_Away", true);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(at, QPoint((screen.width() - 300) / 2, (screen.height() - 200) / 2));
}

TEST_F(FormFixture, NonModalChildHidesItsOpenerUntilItCloses) {
    // A non-modal open returns at once, so the view is reached through Loaded instead of WhenOpen.
    root.OpenForm("Plain", false);
    Probe* opener = Loaded("Plain");
    ASSERT_NE(opener, nullptr);
    EXPECT_TRUE(opener->isVisible());
    EXPECT_FALSE(opener->isModal());

    opener->Form()->OpenForm("Device_Tool", false, &subDevice);
    Probe* child = Loaded("Device_Tool");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isVisible());
    // A non-modal child hides its opener while it shows.
    EXPECT_FALSE(opener->isVisible());

    // Opening by a loaded name re-shows that view without a new set-up or new data.
    Model other{"RDM_SubDev"};
    // Opening a loaded name again shows the same view: its set-up count stays 1 and its data stays
    // subDevice, not other.
    opener->Form()->OpenForm("Device_Tool", false, &other);
    EXPECT_EQ(Loaded("Device_Tool"), child);
    EXPECT_EQ(child->initialised, 1);
    EXPECT_EQ(child->Form()->DataObject(), &subDevice);

    child->close();
    // Closing the child shows the opener again and runs its Continue once.
    EXPECT_TRUE(opener->isVisible());
    EXPECT_EQ(opener->continued, 1);
    opener->close();
}

TEST_F(FormFixture, ClosingResetsTheBusyPointer) {
    WhenOpen("Plain", [](Probe& view) {
        // The busy pointer set through Ui() is read back through ui.busyPointer(), and closing the
        // view must turn it off.
        Ui().setBusyPointer(true);
        view.close();
    });
    root.OpenForm("Plain", true);
    EXPECT_FALSE(ui.busyPointer());
}

TEST_F(FormFixture, MisuseIsToldAndRefused) {
    // An unknown name opens nothing and is told under HCF_Form.Open_Form.
    root.OpenForm("No_Such_View", true);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "HCF_Form.Open_Form");
    EXPECT_EQ(ui.messages[0].text, "Form \"No_Such_View\" not found");

    HCF_Form loose;
    // Hide on a form never linked by Initialise is told.
    loose.Hide();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Object not linked to a form");

    loose.Initialise(nullptr, &root, &subDevice);
    // A second Initialise is refused with an information message, and the first data and ancestor
    // are kept.
    loose.Initialise(nullptr, nullptr, &controller);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].title, "HCF_Form.Initialise");
    EXPECT_EQ(ui.messages[2].text, "Control already assingned");
    EXPECT_EQ(ui.messages[2].icon, MsgIcon::Information);
    EXPECT_EQ(loose.DataObject(), &subDevice);
    EXPECT_EQ(loose.AncestorForm(), &root);
    loose.Hide();  // linked now, with no view: nothing to hide
    EXPECT_EQ(ui.messages.size(), 3u);
}

TEST_F(FormFixture, DataThatIsGoneIsNoData) {
    HCF_Form form;
    auto* gone = new Model("RDM_SubDev");
    // The form watches its data: deleting the object makes the data unset and its class "Not
    // Stated".
    form.Initialise(nullptr, nullptr, gone);
    EXPECT_TRUE(form.DataIsSet());
    delete gone;
    EXPECT_FALSE(form.DataIsSet());
    EXPECT_EQ(form.DataClass(), "Not Stated");

    QObject plain;
    // DataClassOf also reads a "DataClass" property from a plain QObject, and gives "Not Stated"
    // for null.
    plain.setProperty("DataClass", "FDF_Port");
    EXPECT_EQ(DataClassOf(&plain), "FDF_Port");
    EXPECT_EQ(DataClassOf(nullptr), "Not Stated");
}
