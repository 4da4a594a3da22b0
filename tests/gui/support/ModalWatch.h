#pragma once
// Acting on a modal window from a window test. The code under test opens its dialogs with
// exec(), which returns only when the dialog is closed, so the test arms a watch first and
// then runs the code; the watch acts on the dialog from inside the dialog's own event loop.
//
// The watch acts once the window is really up: it is the top modal window, visible, exposed
// and the active window (so the focus the dialog gives itself on showing has been applied),
// and the test's own readiness check, if any, holds. A zero timer, by contrast, fires on the
// first pass of whatever event loop runs next, before the window system has exposed and
// activated the dialog, and acts on whatever state the dialog happens to be in by then.
//
// Nothing waits forever: a window that does not come up and get ready within the bound is
// reported as a test failure and the modal window then up is closed, so that exec() returns;
// so is a window the test acted on that is still open a bound later.
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

namespace marvex::test {

class ModalWatch {
public:
    // Whether the window is the one to act on, and ready for it.
    using Match = std::function<bool(QWidget&)>;
    using Action = std::function<void(QWidget&)>;
    enum class Opening {
        Expected, // not coming up before the bound, or before the watch ends, is a failure
        Optional, // a window that may or may not come up: acted on if it does
    };
    static constexpr std::chrono::milliseconds kDefaultBound{10000};

    // what names the window in failure messages.
    ModalWatch(QString what, Match match, Action action, Opening opening = Opening::Expected,
               std::chrono::milliseconds bound = kDefaultBound);
    // Ends the watch; an expected window the watch never acted on is reported.
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    bool acted() const;

private:
    class Watcher;
    std::unique_ptr<Watcher> watcher_;
};

// True when window is the top modal window, visible, exposed and active.
bool modalWindowIsUp(QWidget& window);

// Closes a modal window so that its exec() returns, even if the window refuses to close.
void closeModalWindow(QWidget& window);

// Arms a watch for the next modal window of type W (and of that objectName, unless empty):
// once it is up and ready runs action on it, once. Keep the returned watch until the code
// that opens the window has returned.
template <typename W>
[[nodiscard]] ModalWatch whenModalReady(const QString& objectName, std::function<void(W&)> action,
                                        std::function<bool(W&)> ready = {},
                                        ModalWatch::Opening opening = ModalWatch::Opening::Expected)
{
    QString what = QString::fromLatin1(W::staticMetaObject.className());
    if (!objectName.isEmpty())
        what += QStringLiteral(" \"%1\"").arg(objectName);
    return ModalWatch(
        what,
        [objectName, ready = std::move(ready)](QWidget& window) {
            W* w = qobject_cast<W*>(&window);
            return w && (objectName.isEmpty() || w->objectName() == objectName) && (!ready || ready(*w));
        },
        [action = std::move(action)](QWidget& window) { action(*qobject_cast<W*>(&window)); }, opening);
}

} // namespace marvex::test
