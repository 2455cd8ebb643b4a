/*
 * Implements the case builders and the decision logic behind Handler::run and step. A Case records
 * how to show an error and how to end. select picks the first matching case. handle shows the
 * message, asks about it or skips it, then turns the case's ending into Retry, Absorb or Escape
 * with the error to throw.
 */
#include "core/ErrHandler.h"

namespace qel::ErrTrap {

Case& Case::show() {
    showing_ = Showing::Show;
    // Clearing the title makes the last call win: show() after show(title) falls back to the
    // handler's location.
    title_.reset();
    return *this;
}

Case& Case::show(const QString& title) {
    showing_ = Showing::Show;
    title_ = title;
    return *this;
}

Case& Case::ask() {
    showing_ = Showing::Ask;
    title_.reset();
    return *this;
}

Case& Case::ask(const QString& title) {
    showing_ = Showing::Ask;
    title_ = title;
    return *this;
}

Case& Case::absorb() {
    ending_ = Ending::Absorb;
    return *this;
}

Case& Case::passOn() {
    ending_ = Ending::PassOn;
    return *this;
}

Case& Case::raise(int32_t number) {
    ending_ = Ending::Raise;
    raise_ = number;
    return *this;
}

Case& Case::then(std::function<void(const PluginError&)> action) {
    ending_ = Ending::Then;
    action_ = std::move(action);
    return *this;
}

bool Case::matches(int32_t code) const {
    // An Otherwise() case matches every code, including 0 for run-time errors.
    if (any_) return true;
    for (int32_t n : numbers_) {
        if (n == code) return true;
    }
    return false;
}

Case On(std::initializer_list<int32_t> numbers) {
    Case c;
    c.numbers_.assign(numbers.begin(), numbers.end());
    return c;
}

Case Otherwise() {
    Case c;
    c.any_ = true;
    return c;
}

Handler::Handler(QString location, std::initializer_list<Case> cases)
    : location_(std::move(location)), cases_(cases) {
    // Appended after the list's own cases, so every handler ends with these two, cases_ holds at
    // least two entries, and select() always finds a match.
    cases_.push_back(On(ErrSYS_Local).show().absorb());
    cases_.push_back(Otherwise().show().passOn());
}

const Case& Handler::select(int32_t code) const {
    // Index of the first built-in case. Example: for the list {Otherwise().absorb()} and code
    // ErrSYS_Local, builtIn is 1, so i=0 is skipped, and i=1 (the built-in local case) shows and
    // absorbs the error.
    const std::size_t builtIn = cases_.size() - 2;
    for (std::size_t i = 0; i < cases_.size(); ++i) {
        const Case& c = cases_[i];
        // A list's own Otherwise() is about the failures of its procedure; a local error
        // is the system telling the person something, shown and absorbed unless the list
        // names it.
        if (c.any_ && code == ErrSYS_Local && i < builtIn) continue;
        if (c.matches(code)) return c;
    }
    return cases_.back();  // never reached: the last case takes everything
}

Handler::Outcome Handler::handle(std::exception_ptr error) const {
    const int32_t code = ErrCode(error);
    // Kept here: a message box runs window events, and a handler that runs meanwhile
    // overwrites the module's saved error.
    PluginError saved = SavedError();
    const Case& c = select(code);
    const QString title = c.title_.value_or(location_);

    if (c.showing_ == Case::Showing::Ask) {
        // Retry returns before any ending is applied. On Cancel the error counts as shown, so
        // outer handlers do not display it again.
        if (ErrAsk(title)) return {Decision::Retry, {}};
        saved.markShown();
    } else if (c.showing_ == Case::Showing::Show && !saved.shown()) {
        ErrShow(title, false);
        saved.markShown();
    }

    switch (c.ending_) {
        case Case::Ending::Absorb:
            return {Decision::Absorb, {}};
        case Case::Ending::PassOn:
            // Passes on the saved copy, which carries the shown mark, rather than the original
            // exception.
            return {Decision::Escape, std::make_exception_ptr(saved)};
        case Case::Ending::Raise:
            try {
                ErrRaise(c.raise_);
            } catch (...) {
                return {Decision::Escape, std::current_exception()};
            }
        case Case::Ending::Then:
            try {
                // An exception thrown by the action escapes as the new error. A normal return ends
                // the procedure normally.
                c.action_(saved);
            } catch (...) {
                return {Decision::Escape, std::current_exception()};
            }
            return {Decision::Absorb, {}};
    }
    return {Decision::Escape, std::make_exception_ptr(saved)};
}

void Handler::stepOutsideRun() const {
    throw RunTimeError(
        kErrInternal,
        QStringLiteral("A guarded step of %1 ran outside its handler").arg(location_));
}

void Handler::showEscaped(std::exception_ptr error, const QString& location) noexcept {
    try {
        // ErrCode runs before SavedError() is read, in the same order as in handle(), so an error
        // already shown by an inner handler is not shown twice.
        ErrCode(error);
        if (!SavedError().shown()) ErrShow(location, false);
    } catch (...) {
        // Showing failed too: there is nobody left to tell.
    }
}

}  // namespace qel::ErrTrap
