#include "ConsoleUi.h"

#include <QRegularExpression>

#include <thread>

namespace qel::cli {

QString OneLine(const QString& text) {
    static const QRegularExpression kBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return QString(text).replace(kBreaks, QStringLiteral(" ")).trimmed();
}

ConsoleUi::ConsoleUi(int retries, std::FILE* messages) : retries_(retries), messages_(messages) {}

MsgAnswer ConsoleUi::messageBox(const QString& title, const QString& text, MsgIcon /*icon*/,
                                MsgButtons buttons) {
    if (buttons == MsgButtons::RetryCancel) {
        // The failure is reported by whoever gives up on it, once.
        if (retried_ < retries_) {
            ++retried_;
            return MsgAnswer::Retry;
        }
        return MsgAnswer::Cancel;
    }
    held_ << (title.isEmpty() ? OneLine(text) : title + QStringLiteral(": ") + OneLine(text));
    heldTexts_ << OneLine(text);
    // Nobody to ask: the answer that changes nothing.
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

void ConsoleUi::endStep(bool failed) {
    if (!failed) kept_ += held_;
    lastStepTexts_ = heldTexts_;
    held_.clear();
    heldTexts_.clear();
}

void ConsoleUi::finish(bool succeeded) {
    kept_ += held_;
    held_.clear();
    heldTexts_.clear();
    if (succeeded) {
        for (const QString& line : kept_)
            std::fprintf(messages_, "qel: %s\n", line.toLocal8Bit().constData());
        std::fflush(messages_);
    }
    kept_.clear();
}

std::optional<QString> ConsoleUi::inputBox(const QString&, const QString&, const QString&) {
    return std::nullopt;
}

void ConsoleUi::waitProcessingEvents(std::chrono::milliseconds duration) {
    // No windows and no timers of its own: the program only has to let the time pass.
    std::this_thread::sleep_for(duration);
}

}  // namespace qel::cli
