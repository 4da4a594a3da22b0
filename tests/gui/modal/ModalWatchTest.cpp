// The watch that the window tests use to act on modal dialogs: it acts once the dialog is up,
// on the right dialog, once; and a dialog that does not come up or does not close ends in a
// test failure, not in a test that hangs.
#include "ModalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <chrono>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

using namespace std::chrono_literals;

// A dialog that, like most, gives the keyboard to a field when shown; it notes its activation.
// A refusing dialog ignores reject(), as a busy dialog does.
class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(const QString& name, bool refusing = false)
        : refusing_(refusing)
    {
        setObjectName(name);
        field = new QLineEdit(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
    }
    void reject() override
    {
        if (!refusing_)
            QDialog::reject();
    }

    QLineEdit* field;
    bool activated = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        field->setFocus();
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            activated = true;
        return QDialog::event(event);
    }

private:
    bool refusing_;
};

TEST(ModalWatch, ActsOnceWhenTheDialogIsShownExposedAndActive)
{
    Dialog dialog(QStringLiteral("Plain"));
    int actions = 0;
    bool activated = false, exposed = false, fieldHasFocus = false;
    const ModalWatch watch = whenModalReady<Dialog>(QStringLiteral("Plain"), [&](Dialog& d) {
        ++actions;
        activated = d.activated;
        exposed = d.windowHandle() && d.windowHandle()->isExposed();
        fieldHasFocus = d.field->hasFocus();
        // Left open for a while: the watch must not act a second time meanwhile.
        QTimer::singleShot(100, &d, &QDialog::accept);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(watch.acted());
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(activated);
    EXPECT_TRUE(exposed);
    EXPECT_TRUE(fieldHasFocus);
}

TEST(ModalWatch, WaitsForTheTestsOwnReadinessCheck)
{
    Dialog dialog(QStringLiteral("Slow"));
    // The dialog completes its set-up a while after showing.
    QTimer::singleShot(150, &dialog, [&] { dialog.field->setText(QStringLiteral("ready")); });
    QString seen;
    const ModalWatch watch = whenModalReady<Dialog>(
        {},
        [&](Dialog& d) {
            seen = d.field->text();
            d.accept();
        },
        [](Dialog& d) { return !d.field->text().isEmpty(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(seen, QStringLiteral("ready"));
}

// A dialog that opens a box: each watch acts on its own window, and only once that window
// is the top one.
TEST(ModalWatch, EachWatchActsOnTheTopWindowOfItsTypeAndName)
{
    Dialog outer(QStringLiteral("Outer"));
    Dialog inner(QStringLiteral("Inner"));
    QStringList order;
    int innerResult = -1;
    const ModalWatch innerWatch = whenModalReady<Dialog>(QStringLiteral("Inner"), [&](Dialog& d) {
        order << d.objectName();
        d.reject();
    });
    const ModalWatch outerWatch = whenModalReady<Dialog>(QStringLiteral("Outer"), [&](Dialog& d) {
        order << d.objectName();
        innerResult = inner.exec();
        d.accept();
    });
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_EQ(innerResult, QDialog::Rejected);
    EXPECT_EQ(order, QStringList({QStringLiteral("Outer"), QStringLiteral("Inner")}));
}

TEST(ModalWatch, ADialogThatNeverGetsReadyIsReportedAndClosed)
{
    Dialog dialog(QStringLiteral("Stuck"));
    bool acted = false;
    const auto run = [&] {
        const ModalWatch watch(
            QStringLiteral("the stuck dialog"), [](QWidget&) { return false; }, [&](QWidget&) { acted = true; },
            ModalWatch::Opening::Expected, 200ms);
        dialog.exec();
    };
    EXPECT_NONFATAL_FAILURE(run(), "the stuck dialog did not come up and get ready within 200 ms");
    EXPECT_FALSE(acted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ModalWatch, ADialogLeftOpenAfterTheActionIsReportedAndClosed)
{
    Dialog dialog(QStringLiteral("Refusing"), true);
    const auto run = [&] {
        const ModalWatch watch(
            QStringLiteral("the refusing dialog"), [](QWidget&) { return true; },
            [](QWidget& w) { static_cast<QDialog&>(w).reject(); }, ModalWatch::Opening::Expected, 200ms);
        dialog.exec();
    };
    EXPECT_NONFATAL_FAILURE(run(), "the refusing dialog was still open 200 ms after the test acted on it");
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ModalWatch, OnlyAnExpectedDialogThatNeverOpensIsReported)
{
    const auto expected = [] {
        const ModalWatch watch = whenModalReady<QDialog>(QStringLiteral("Missing"), [](QDialog&) {});
    };
    EXPECT_NONFATAL_FAILURE(expected(), "QDialog \"Missing\" never came up");

    const ModalWatch optional = whenModalReady<QDialog>(
        QStringLiteral("Missing"), [](QDialog&) {}, {}, ModalWatch::Opening::Optional);
    EXPECT_FALSE(optional.acted());
}

} // namespace
} // namespace marvex::test

#include "ModalWatchTest.moc"
