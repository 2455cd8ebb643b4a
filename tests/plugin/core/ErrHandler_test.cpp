/*
 * Checks how Handler runs a body and what becomes of each failure. A body that succeeds gives its
 * result. A LocalError is shown once under the handler's name and absorbed. Any other error is
 * shown once by the innermost handler and then passed outward, marked as shown, so outer handlers
 * do not show it again. Cases built with On() or Otherwise() can pass an error on, ask
 * Retry/Cancel, show a message, run an action or absorb. step() marks the part of a body that
 * Retry runs again, and runInEvent() turns what escapes into an empty result. ScriptedUi records
 * every message and hands out the scripted answers.
 */
#include "core/ErrHandler.h"
#include "support/ScriptedLibrary.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using namespace ErrTrap;

// Raises with only the low 12 bits of the number. Being [[noreturn]], it can end a lambda declared
// to return int without a return statement.
[[noreturn]] void Fail(int32_t number) {
    ErrRaise(number & 0xFFF);
}

class ErrHandlerTest : public ::testing::Test {
  protected:
    // The number and shown flag of what left `f`, or 0 when nothing did.
    template <typename F>
    int32_t Escaped(F f, bool* shown = nullptr) {
        try {
            f();
        } catch (const PluginError& e) {
            // `shown` is written only when an error escapes, so callers preset it to the opposite
            // of the value they expect, which proves it was actually written.
            if (shown != nullptr) *shown = e.shown();
            return e.number();
        }
        return 0;
    }

    // Messages shown during a test are collected in ui.messages, and answers to asking boxes are
    // taken in order from ui.answers.
    test::ScriptedUi ui;
    test::ScriptedLibrary library;
};

TEST_F(ErrHandlerTest, BodyThatSucceedsGivesItsResult) {
    Handler h{"C.P"};
    // run() wraps a value-returning body's result in an optional; for a void body it returns true
    // when the body completed.
    EXPECT_EQ(h.run([] { return 7; }), std::optional<int>(7));
    EXPECT_TRUE(h.run([] {}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ErrHandlerTest, LocalErrorIsShownOnceAndAbsorbed) {
    Handler h{"FDF_Port.Seize"};
    bool after = false;
    // LocalError leaves the body at once, so the statement after it never runs and run() reports
    // false.
    const bool completed = h.run([&] {
        LocalError(QStringLiteral("No port elected to enguage"));
        after = true;
    });
    EXPECT_FALSE(completed);
    EXPECT_FALSE(after);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("FDF_Port.Seize"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("No port elected to enguage"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
}

TEST_F(ErrHandlerTest, AnythingElseIsShownThenPassedOnAndNotShownAgainAbove) {
    Handler inner{"Inner.Proc"};
    Handler outer{"Outer.Proc"};
    bool shown = false;
    const int32_t number =
        Escaped([&] { outer.run([&] { inner.run([] { Fail(ErrQEL_SystemBusy); }); }); }, &shown);
    EXPECT_EQ(number, ErrQEL_SystemBusy);
    EXPECT_TRUE(shown);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Inner.Proc"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("The local device is Busy"));
}

TEST_F(ErrHandlerTest, PassOnWithoutMessage) {
    // passOn() without show() passes the error upward unshown, so its shown flag stays false and
    // nothing reaches the UI.
    Handler h{"C.P", {On(ErrAPI_DeviceMissig).passOn()}};
    bool shown = true;
    EXPECT_EQ(Escaped([&] { h.run([] { Fail(ErrAPI_DeviceMissig); }); }, &shown),
              ErrAPI_DeviceMissig);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ErrHandlerTest, RetryRunsTheFailedStepAgainAndTheBodyGoesOn) {
    // On() with two numbers matches either one. ask() shows a Retry/Cancel box, and raise() names
    // the number that a Cancel turns into.
    Handler h{"View.Timer",
              {On(ErrAPI_Connection, ErrAPI_Response_Missing).ask().raise(ErrSYS_Comms)}};
    int before = 0;
    int attempts = 0;
    int after = 0;
    // Trace: attempt 1 fails with ErrAPI_Connection and the first Retry reruns only the step;
    // attempt 2 fails with ErrAPI_Response_Missing and the second Retry reruns it; attempt 3
    // returns 42. The code before and after the step runs once.
    ui.answers = {MsgAnswer::Retry, MsgAnswer::Retry};
    const std::optional<int> result = h.run([&] {
        ++before;
        const int value = h.step([&] {
            if (++attempts < 3) Fail(attempts == 1 ? ErrAPI_Connection : ErrAPI_Response_Missing);
            return 42;
        });
        ++after;
        return value;
    });
    EXPECT_EQ(result, std::optional<int>(42));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(after, 1);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("View.Timer"));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::RetryCancel);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Local device is not responding"));
}

TEST_F(ErrHandlerTest, CancelConvertsToTheCaseNumber) {
    // A title given to ask() replaces the handler's name on the box.
    Handler h{"C.P", {On(ErrAPI_Response_Missing).ask("Device Discovery").raise(ErrSYS_Comms)}};
    ui.answers = {MsgAnswer::Cancel};
    int attempts = 0;
    bool shown = true;
    EXPECT_EQ(Escaped(
                  [&] {
                      h.run([&] {
                          h.step([&] {
                              ++attempts;
                              Fail(ErrAPI_Response_Missing);
                          });
                      });
                  },
                  &shown),
              ErrSYS_Comms);
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(shown);  // a new error: the caller reports it
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Device Discovery"));
}

TEST_F(ErrHandlerTest, RetryOutsideAnyStepRunsTheWholeBodyAgain) {
    // With no step() active, Retry starts the whole body again: the first run fails and the second
    // completes, so runs ends at 2.
    Handler h{"C.P", {On(ErrAPI_Connection).ask().raise(ErrSYS_Comms)}};
    ui.answers = {MsgAnswer::Retry};
    int runs = 0;
    EXPECT_TRUE(h.run([&] {
        if (++runs == 1) Fail(ErrAPI_Connection);
    }));
    EXPECT_EQ(runs, 2);
}

TEST_F(ErrHandlerTest, CaseActionRunsAndEndsTheProcedure) {
    int closedWith = 0;
    // The action receives the matched error. Without show(), no message appears, and run() returns
    // false because the procedure ends there.
    Handler h{
        "Device_Manager.Identify",
        {On(ErrAPI_DeviceMissig).then([&](const PluginError& e) { closedWith = e.number(); })}};
    EXPECT_FALSE(h.run([] { Fail(ErrAPI_DeviceMissig); }));
    EXPECT_EQ(closedWith, ErrAPI_DeviceMissig);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ErrHandlerTest, CaseActionMayRaise) {
    // The message from show() comes before the action runs. The action's own raise replaces the
    // original error, so ErrSYS_Device is what escapes.
    Handler h{"C.P",
              {On(ErrRDM_Response_Format)
                   .show("Remote Device Initialisation")
                   .then([](const PluginError&) { Fail(ErrSYS_Device); })}};
    EXPECT_EQ(Escaped([&] { h.run([] { Fail(ErrRDM_Response_Format); }); }), ErrSYS_Device);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Remote Device Initialisation"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Error in received RDM Frame format"));
}

TEST_F(ErrHandlerTest, OwnCasesComeBeforeTheDefaults) {
    // The handler's own cases are consulted first. ErrSYS_Local, the number a LocalError carries,
    // hits passOn() and escapes unshown, while Otherwise().absorb() quietly swallows the busy
    // error.
    Handler h{"C.P", {On(ErrSYS_Local).passOn(), Otherwise().absorb()}};
    EXPECT_EQ(Escaped([&] { h.run([] { LocalError(QStringLiteral("x")); }); }), ErrSYS_Local);
    EXPECT_FALSE(h.run([] { Fail(ErrQEL_SystemBusy); }));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ErrHandlerTest, ListsOwnOtherwiseLeavesTheLocalErrorToBeShownAndAbsorbed) {
    struct Row {
        const char* name;
        bool closes;  // the list's Otherwise() ends by closing the view
    };
    // Whichever Otherwise() the list holds, a LocalError is still shown under the handler's name
    // and absorbed, and the Otherwise() action does not run, so closedWith stays -1.
    for (const Row row : {Row{"absorbing", false}, Row{"closing", true}}) {
        SCOPED_TRACE(row.name);
        ui.messages.clear();
        int closedWith = -1;
        Handler h{"Device_Manage.Initialise",
                  {row.closes ? Otherwise().show().then(
                                    [&](const PluginError& e) { closedWith = e.number(); })
                              : Otherwise().absorb()}};
        EXPECT_FALSE(h.run([] { LocalError(QStringLiteral("Class object \"X\" not handled")); }));
        EXPECT_EQ(closedWith, -1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Device_Manage.Initialise"));
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Class object \"X\" not handled"));

        // Every other failure still reaches the list's Otherwise().
        ui.messages.clear();
        EXPECT_FALSE(h.run([] { Fail(ErrQEL_SystemBusy); }));
        EXPECT_EQ(closedWith, row.closes ? ErrQEL_SystemBusy : -1);
        EXPECT_EQ(ui.messages.size(), row.closes ? 1u : 0u);
    }
}

TEST_F(ErrHandlerTest, ZeroSelectsRunTimeErrors) {
    // On(0) matches RunTimeError rather than a plugin number; the message text comes from the
    // run-time error code.
    Handler h{"C.P", {On(0).show("Arithmetic").absorb()}};
    EXPECT_FALSE(h.run([] { throw RunTimeError(kErrOverflow); }));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Arithmetic"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Overflow"));
}

TEST_F(ErrHandlerTest, ForeignExceptionsAreShownAndPassedOnAsRunTimeErrors) {
    Handler h{"C.P"};
    // A standard exception becomes a kErrInternal error, and its what() text is carried into the
    // message.
    EXPECT_EQ(Escaped([&] { h.run([] { throw std::runtime_error("boom"); }); }), kErrInternal);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("boom")));
}

TEST_F(ErrHandlerTest, EventEntryPointsNeverThrowAndShowOnce) {
    Handler inner{"Inner.P"};
    Handler tick{"View.Timer_Tick"};
    // runInEvent() reports failure by its result instead of throwing. The inner handler has
    // already shown the error, so the event handler adds no second message.
    EXPECT_FALSE(tick.runInEvent([&] { inner.run([] { Fail(ErrQEL_SystemBusy); }); }));
    EXPECT_EQ(ui.messages.size(), 1u);

    Handler quiet{"View.Click", {On(ErrAPI_DeviceMissig).passOn()}};
    // The passOn() case leaves the error unshown, so runInEvent() shows it itself under its own
    // name before returning nullopt.
    EXPECT_EQ(quiet.runInEvent([]() -> int { Fail(ErrAPI_DeviceMissig); }), std::nullopt);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].title, QStringLiteral("View.Click"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Local device has been disconnected"));
}

TEST_F(ErrHandlerTest, StepOutsideItsRunIsRefused) {
    Handler h{"C.P"};
    try {
        // step() called while its handler has no run() in progress raises kErrInternal.
        h.step([] {});
        FAIL();
    } catch (const PluginError& e) {
        EXPECT_EQ(e.number(), kErrInternal);
    }
}

TEST_F(ErrHandlerTest, OuterStepUsedInsideAnInnerHandlerGoesToItsOwnRun) {
    Handler outer{"Outer.P", {On(ErrAPI_Connection).absorb()}};
    Handler inner{"Inner.P", {Otherwise().absorb()}};
    bool bodyWentOn = false;
    EXPECT_FALSE(outer.run([&] {
        // outer.step() raises through inner.run() straight to outer's run(), bypassing inner's
        // Otherwise(). Outer's case absorbs the error, which ends outer's whole body, so
        // bodyWentOn stays false.
        inner.run([&] { outer.step([] { Fail(ErrAPI_Connection); }); });
        bodyWentOn = true;
    }));
    EXPECT_FALSE(bodyWentOn);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qel
