// The view contract, and the base that every view is written on.
//
// A view receives its controller through Control. The base keeps it and runs the check
// that every view makes, by what the view states it takes (ViewData):
//   ViewData::Of("RDM_SubDev")   data of that class runs the view's own set-up
//                                (Initialise); no data does nothing;
//   ViewData::OptionalOf("X")    the same, and no data runs the set-up too;
//   ViewData::None()             the view takes no data: without data the set-up runs;
//   ViewData::Any()              the view looks at what it was given itself.
// Data of another class fails with "Class object "X" not handled" and the set-up does not
// run. Failures are handled under "<view name>.Control (Set)": a local error is shown,
// lost devices and connections go to the opener unchanged, anything else is shown and
// passed on. A class name alone stands for Of(name), an empty one for Any().
//
// Escape closes a dialog view as its own close button does: a dialog on its own only
// hides on Escape, which would leave the view loaded behind the person's back.
//
//   class Device_Clock : public HCF_Dialog {
//       Q_OBJECT
//   public:
//       explicit Device_Clock(QWidget* parent = nullptr) : HCF_Dialog(parent, "RDM_SubDev") {
//           // build the controls, each with its name as object name
//       }
//   protected:
//       void Initialise() override { subDevice_ = Data<RDM_SubDev>(); ... }
//   };
//
// The controller names the view (its object name) after the name it was registered with.
// Views are deleted when they close.
//
// Every label of a view shows its text as plain text, whatever the text looks like: a
// label whose format was left automatic is made plain before it is first shown. A label
// that is meant to show a link sets Qt::RichText itself and keeps it.
#pragma once

#include "forms/HCF_Form.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

namespace qel {

class HCF_View {
  public:
    virtual ~HCF_View() = default;
    // Receives the view's controller (the `Control` property).
    virtual void Control(HCF_Form* form) = 0;
    // A child view that this view opened has closed. Optional.
    virtual void Continue() {}
};

// What a view takes from its opener.
class ViewData {
  public:
    static ViewData Any() { return ViewData(Use::Any, {}); }
    static ViewData None() { return ViewData(Use::None, {}); }
    static ViewData Of(QString dataClass) { return ViewData(Use::Of, std::move(dataClass)); }
    static ViewData OptionalOf(QString dataClass) {
        return ViewData(Use::OptionalOf, std::move(dataClass));
    }
    // A class name: Of(name); an empty one: Any().
    ViewData(QString dataClass)
        : use_(dataClass.isEmpty() ? Use::Any : Use::Of), dataClass_(std::move(dataClass)) {}
    ViewData(const char* dataClass) : ViewData(QString::fromLatin1(dataClass)) {}

    // Checks what `form` carries; true when the view's set-up is to run. Data of another
    // class raises the local error "Class object "X" not handled".
    bool Accepts(const HCF_Form& form) const;

  private:
    enum class Use { Any, None, Of, OptionalOf };
    ViewData(Use use, QString dataClass) : use_(use), dataClass_(std::move(dataClass)) {}

    Use use_;
    QString dataClass_;
};

namespace detail {
// Makes every label that is or will be inside `view` plain text (see above).
void KeepLabelsPlain(QWidget* view);
void ControlSet(QWidget* view, HCF_Form* form, const ViewData& takes,
                const std::function<void()>& initialise);
}  // namespace detail

template <class Window>
class HCF_FormView : public Window, public HCF_View {
  public:
    void Control(HCF_Form* form) override {
        form_ = form;
        detail::ControlSet(this, form, takes_, [this] { Initialise(); });
    }
    HCF_Form* Form() const { return form_; }

  protected:
    explicit HCF_FormView(QWidget* parent = nullptr, ViewData takes = ViewData::Any())
        : Window(parent), takes_(std::move(takes)) {
        detail::KeepLabelsPlain(this);
    }

    // The view's own set-up, run when its controller arrives with data of its class.
    virtual void Initialise() {}

    template <class T>
    T* Data() const {
        return form_ ? form_->template Data<T>() : nullptr;
    }
    void BugOut(int32_t code) {
        if (form_) form_->BugOut(code);
    }
    void BugOut(const PluginError& failure) {
        if (form_) form_->BugOut(failure);
    }
    void BugOutLater(int32_t code, int delayMs = 1) {
        if (form_) form_->BugOutLater(code, delayMs);
    }

  private:
    QPointer<HCF_Form> form_;
    ViewData takes_;
};

class HCF_Dialog : public HCF_FormView<QDialog> {
  public:
    void reject() override {
        if (closing_) {
            HCF_FormView<QDialog>::reject();
        } else {
            close();
        }
    }

  protected:
    using HCF_FormView<QDialog>::HCF_FormView;

    void closeEvent(QCloseEvent* event) override {
        closing_ = true;
        HCF_FormView<QDialog>::closeEvent(event);
        closing_ = false;
    }

  private:
    bool closing_ = false;
};

using HCF_MainWindow = HCF_FormView<QMainWindow>;

}  // namespace qel
