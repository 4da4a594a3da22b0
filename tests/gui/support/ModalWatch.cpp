#include "ModalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace marvex::test {

namespace {

// How often the watch looks at the modal window. The watch acts on the state it finds, not
// on the time that has passed, so the period only sets how soon it notices.
constexpr std::chrono::milliseconds kPollPeriod{5};

} // namespace

bool modalWindowIsUp(QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return QApplication::activeModalWidget() == &window && window.isVisible() && handle && handle->isExposed()
           && QApplication::activeWindow() == &window;
}

void closeModalWindow(QWidget& window)
{
    QPointer<QWidget> guard = &window;
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->reject();
    else
        window.close();
    // A dialog may refuse (a busy update dialog ignores Cancel); hiding ends its exec() anyway.
    if (guard && guard->isVisible())
        guard->hide();
}

// The watch proper: a QObject, so that its timer runs in whatever event loop is running,
// the dialog's own included.
class ModalWatch::Watcher : public QObject {
public:
    Watcher(QString what, Match match, Action action, Opening opening, std::chrono::milliseconds bound)
        : what_(std::move(what))
        , match_(std::move(match))
        , action_(std::move(action))
        , opening_(opening)
        , bound_(bound)
        , deadline_(bound)
    {
        timer_.setInterval(kPollPeriod);
        connect(&timer_, &QTimer::timeout, this, &Watcher::poll);
        timer_.start();
    }

    ~Watcher() override
    {
        timer_.stop();
        if (state_ == State::Waiting && opening_ == Opening::Expected)
            ADD_FAILURE() << what_.toStdString() << " never came up";
    }

    bool acted() const { return actedOn_; }

private:
    enum class State { Waiting, Guarding, Done };

    void poll()
    {
        if (state_ == State::Waiting)
            waitForWindow();
        else if (state_ == State::Guarding)
            guardWindow();
    }

    void waitForWindow()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modalWindowIsUp(*modal) && match_(*modal)) {
            timer_.stop();
            window_ = modal;
            actedOn_ = true;
            state_ = State::Guarding;
            action_(*modal);
            deadline_.setRemainingTime(bound_);
            timer_.start();
            return;
        }
        if (!deadline_.hasExpired())
            return;
        timer_.stop();
        state_ = State::Done;
        if (opening_ == Opening::Optional)
            return;
        ADD_FAILURE() << what_.toStdString() << " did not come up and get ready within " << bound_.count() << " ms"
                      << (modal
                              ? "; the modal window then up (\"" + modal->objectName().toStdString() + "\") was closed"
                              : std::string());
        if (modal)
            closeModalWindow(*modal);
    }

    // After the action: the window is expected to close; one that stays open would leave
    // exec() running for ever.
    void guardWindow()
    {
        if (!window_ || !window_->isVisible()) {
            timer_.stop();
            state_ = State::Done;
            return;
        }
        if (!deadline_.hasExpired())
            return;
        timer_.stop();
        state_ = State::Done;
        ADD_FAILURE() << what_.toStdString() << " was still open " << bound_.count()
                      << " ms after the test acted on it; it was closed";
        closeModalWindow(*window_);
    }

    const QString what_;
    const Match match_;
    const Action action_;
    const Opening opening_;
    const std::chrono::milliseconds bound_;
    QDeadlineTimer deadline_;
    QTimer timer_;
    QPointer<QWidget> window_;
    State state_ = State::Waiting;
    bool actedOn_ = false;
};

ModalWatch::ModalWatch(QString what, Match match, Action action, Opening opening, std::chrono::milliseconds bound)
    : watcher_(std::make_unique<Watcher>(std::move(what), std::move(match), std::move(action), opening, bound))
{
}

ModalWatch::~ModalWatch() = default;

bool ModalWatch::acted() const
{
    return watcher_->acted();
}

} // namespace marvex::test
