// The simulator's log view: it follows its newest line while the user reads at the bottom, and
// keeps what the user reads in place once scrolled up, also while its oldest lines go.
#include "WindowTestSupport.h"
#include "gui/simulate/SimLogView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

struct Log {
    Log()
        : view(nullptr, kMostLines)
    {
        view.resize(300, 120);
        showAndWait(view);
    }
    void append(int count)
    {
        for (int k = 0; k < count; ++k)
            view.appendLine(QStringLiteral("line %1").arg(++lines));
    }
    QString topLine() const { return view.cursorForPosition(QPoint(2, 2)).block().text(); }
    QScrollBar* bar() const { return view.verticalScrollBar(); }

    static constexpr int kMostLines = 50;
    SimLogView view;
    int lines = 0;
};

TEST(SimLogView, FollowsItsNewestLineUnlessScrolledUp)
{
    Log log;
    log.append(45);
    EXPECT_EQ(log.bar()->value(), log.bar()->maximum());
    EXPECT_GT(log.bar()->maximum(), 0);

    // Scrolled up, while lines come and, the log full, the oldest go.
    log.bar()->setValue(20);
    const QString read = log.topLine();
    EXPECT_EQ(read, QStringLiteral("line 21"));
    for (int count : {5, 10}) {
        log.append(count);
        EXPECT_EQ(log.topLine(), read) << log.lines << " lines";
    }
    EXPECT_EQ(log.view.blockCount(), Log::kMostLines);

    // Back at the bottom, it follows again, also while its window is hidden (minimised).
    log.bar()->setValue(log.bar()->maximum());
    log.append(3);
    EXPECT_EQ(log.bar()->value(), log.bar()->maximum());
    log.view.hide();
    log.append(5);
    showAndWait(log.view);
    EXPECT_EQ(log.bar()->value(), log.bar()->maximum());
    EXPECT_EQ(log.view.cursorForPosition(QPoint(2, log.view.viewport()->height() - 8)).block().text(),
              QStringLiteral("line %1").arg(log.lines));
}

TEST(SimLogView, ALineGivesItsTipAndNoOtherLineDoes)
{
    Log log;
    log.view.appendLine(QStringLiteral("plain"));
    log.view.appendLine(QStringLiteral("slave out"), QStringLiteral("read list, row 1 (boiler)"));
    const auto pointOf = [&](int line) {
        return log.view.cursorRect(QTextCursor(log.view.document()->findBlockByNumber(line))).center();
    };
    EXPECT_EQ(log.view.tipAt(pointOf(0)), QString());
    EXPECT_EQ(log.view.tipAt(pointOf(1)), QStringLiteral("read list, row 1 (boiler)"));
    EXPECT_EQ(log.view.tipAt(QPoint(2, log.view.viewport()->height() - 2)), QString()) << "below the last line";
}

} // namespace
} // namespace marvex::test
