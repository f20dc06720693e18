#include "ui/main/FocusWatcher.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

#include "platform/ErrorGuard.h"
#include "platform/FieldFocus.h"

namespace vesklar::ui {
namespace {

bool inside(const QWidget* area, const QWidget* widget) {
    return widget && (area == widget || area->isAncestorOf(widget));
}

} // namespace

FocusWatcher::FocusWatcher(QWidget* owner, platform::Prompter& prompter)
    : QObject(owner), owner_(owner), prompter_(prompter) {
    connect(qApp, &QApplication::focusChanged, this, &FocusWatcher::focusChanged);
}

void FocusWatcher::watch(QWidget* area, std::function<void()> onEnter, std::function<void()> onExit) {
    areas_.push_back({area, std::move(onEnter), std::move(onExit)});
}

void FocusWatcher::onClick(QWidget* control, std::function<void()> handler, bool skipWhenEntering) {
    clicks_.push_back({control, std::move(handler), skipWhenEntering});
    control->installEventFilter(this);
}

void FocusWatcher::giveFocusBack(QWidget* control) {
    returningTo_ = control;
    QTimer::singleShot(0, control, [this, control] {
        if (control->isVisible() && control->isEnabled() && !control->hasFocus())
            platform::focusField(control);
        else
            returningTo_ = nullptr;
    });
}

void FocusWatcher::run(const std::function<void()>& handler) {
    if (handler)
        platform::runGuarded(prompter_, handler);
}

void FocusWatcher::focusChanged(QWidget* old, QWidget* now) {
    if (running_ || !old || !now || old->window() != owner_->window() || now->window() != owner_->window())
        return;
    if (returningTo_) {
        // On the way back no other control is left or entered.
        if (inside(returningTo_, now))
            returningTo_ = nullptr;
        return;
    }
    running_ = true;
    const QString entered = platform::fieldText(now);
    const bool enteredSelected = platform::fieldTextSelected(now);
    for (const Area& a : areas_)
        if (inside(a.area, old) && !inside(a.area, now))
            run(a.onExit);
    // An exit check may fill the field entered (a message may have come up meanwhile): its text is
    // then selected, as a field entered by Tab is, so the next key replaces it.
    if (!returningTo_ &&
        (platform::fieldText(now) != entered || (enteredSelected && !platform::fieldTextSelected(now))))
        platform::selectFieldText(now);
    // An exit check that sends the focus back leaves nothing entered.
    if (!returningTo_)
        for (const Area& a : areas_)
            if (inside(a.area, now) && !inside(a.area, old))
                run(a.onEnter);
    running_ = false;
}

bool FocusWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
        enteredByPress_ = qobject_cast<QWidget*>(watched);
    } else if (event->type() == QEvent::MouseButtonPress) {
        // The focus, and with it the enter handler, comes before the press reaches the control.
        const bool entering = enteredByPress_ == watched;
        enteredByPress_ = nullptr;
        for (const Click& c : clicks_)
            if (c.control == watched && !(entering && c.skipWhenEntering))
                run(c.handler);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vesklar::ui
