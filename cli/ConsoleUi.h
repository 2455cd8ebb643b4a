// The UI services of a program run from a terminal or a script: nobody answers
// questions. Messages go to standard error as one line each; a failure that would ask
// Retry/Cancel is retried a set number of times, then cancelled; waits just wait.
#pragma once

#include "core/UiServices.h"

#include <QStringList>

#include <cstdio>

namespace qel::cli {

class ConsoleUi : public UiServices {
  public:
    explicit ConsoleUi(int retries, std::FILE* messages = stderr);

    MsgAnswer messageBox(const QString& title, const QString& text, MsgIcon icon,
                         MsgButtons buttons) override;
    std::optional<QString> inputBox(const QString& title, const QString& prompt,
                                    const QString& initial) override;
    void beep() override {}
    void setBusyPointer(bool busy) override { busy_ = busy; }
    bool busyPointer() const override { return busy_; }
    void waitProcessingEvents(std::chrono::milliseconds duration) override;

    // A new step begins: it gets the full number of retries again, and the messages
    // shown during it are held until it ends.
    void newStep() {
        retried_ = 0;
        kept_ += held_;  // shown between steps, by code that went on
        held_.clear();
        heldTexts_.clear();
    }
    int retried() const { return retried_; }
    // The step ended. A failed step is reported in one line by whoever gives up on it,
    // so what it showed on the way is dropped; a step that went on keeps its messages.
    void endStep(bool failed);
    // The texts of the messages the last step showed and went on past: a handler that
    // shows an error and carries on with an empty result has still failed the exchange.
    const QStringList& lastStepTexts() const { return lastStepTexts_; }
    // The command ended: the messages kept are shown when it succeeded. A failed command
    // ends with its one line alone.
    void finish(bool succeeded);

  private:
    int retries_;
    std::FILE* messages_;
    int retried_ = 0;
    QStringList held_;
    QStringList heldTexts_;
    QStringList lastStepTexts_;
    QStringList kept_;
    bool busy_ = false;
};

// A text of several lines as one line: line breaks become single spaces.
QString OneLine(const QString& text);

}  // namespace qel::cli
