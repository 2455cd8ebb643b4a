#include "forms/HCF_View.h"

#include "core/ErrHandler.h"
#include "core/Text.h"

#include <QChildEvent>
#include <QEvent>
#include <QLabel>

namespace qel {

bool ViewData::Accepts(const HCF_Form& form) const {
    if (use_ == Use::Any) return true;
    if (!form.DataIsSet()) return use_ != Use::Of;
    const QString given = form.DataClass();
    if (use_ == Use::None || given != dataClass_)
        ErrTrap::LocalError(QStringLiteral("Class object ") + Quote(given) +
                            QStringLiteral(" not handled"));
    return true;
}

namespace detail {

namespace {

// Labels of a view show what fixtures, units and servers send, and an automatic format
// would render markup in that text (a live link, a heading). Watching each widget of the
// view from the moment it joins, and settling the format on the label's Polish event,
// covers labels built in the constructor, added later, or reparented from outside alike:
// Qt polishes every widget before it is first shown, once its class is fully built.
class PlainLabels : public QObject {
  public:
    explicit PlainLabels(QWidget* view) : QObject(view) { Watch(view); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ChildAdded: {
                QObject* child = static_cast<QChildEvent*>(event)->child();
                if (child->isWidgetType()) Watch(child);
                break;
            }
            case QEvent::Polish:
                if (auto* label = qobject_cast<QLabel*>(watched);
                    label && label->textFormat() == Qt::AutoText)
                    label->setTextFormat(Qt::PlainText);
                break;
            default:
                break;
        }
        return false;
    }

  private:
    // The widget and what it already holds: a widget handed over whole (a group box
    // built elsewhere) brings its labels with it.
    void Watch(QObject* widget) {
        widget->installEventFilter(this);
        for (QWidget* inner : widget->findChildren<QWidget*>())
            inner->installEventFilter(this);
    }
};

}  // namespace

void KeepLabelsPlain(QWidget* view) {
    new PlainLabels(view);
}

void ControlSet(QWidget* view, HCF_Form* form, const ViewData& takes,
                const std::function<void()>& initialise) {
    using namespace ErrTrap;
    Handler handler{view->objectName() + QStringLiteral(".Control (Set)"),
                    {On(ErrAPI_DeviceMissig, ErrSYS_Comms, ErrSYS_SubDev, ErrSYS_Device).passOn()}};
    handler.run([&] {
        if (form && takes.Accepts(*form)) initialise();
    });
}

}  // namespace detail
}  // namespace qel
