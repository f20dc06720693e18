#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace vesklar::platform {
class Prompter;
}

namespace vesklar::ui {

// Enter, exit and click handlers of controls or groups of controls, run as the user moves the
// focus within one window. A move to or from another window (a message box, a combo box's list,
// another program) neither leaves nor enters anything. Handlers run inside the error guard.
class FocusWatcher : public QObject {
public:
    FocusWatcher(QWidget* owner, platform::Prompter& prompter);

    // area is one control or a group; either handler may be empty.
    void watch(QWidget* area, std::function<void()> onEnter, std::function<void()> onExit);
    // A mouse press on the control. With skipWhenEntering, a press that gives the control the
    // focus counts as entering only, so a handler bound to both runs once.
    void onClick(QWidget* control, std::function<void()> handler, bool skipWhenEntering);
    // Gives the focus back once the focus change under way is over; the moves on the way back
    // run no handler.
    void giveFocusBack(QWidget* control);
    // A focus return of this watcher is under way.
    bool returning() const { return !returningTo_.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Area {
        QWidget* area;
        std::function<void()> onEnter;
        std::function<void()> onExit;
    };
    struct Click {
        QWidget* control;
        std::function<void()> handler;
        bool skipWhenEntering;
    };
    void focusChanged(QWidget* old, QWidget* now);
    void run(const std::function<void()>& handler);

    QWidget* owner_;
    platform::Prompter& prompter_;
    std::vector<Area> areas_;
    std::vector<Click> clicks_;
    QPointer<QWidget> returningTo_;
    QWidget* enteredByPress_ = nullptr;
    bool running_ = false;
};

} // namespace vesklar::ui
