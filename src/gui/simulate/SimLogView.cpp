#include "gui/simulate/SimLogView.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>
#include <utility>

namespace marvex {

namespace {

// What a line of the log gives on demand.
struct LineTip : QTextBlockUserData {
    explicit LineTip(QString text)
        : text(std::move(text))
    {
    }
    QString text;
};

} // namespace

SimLogView::SimLogView(QWidget* parent, int mostLines)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setMaximumBlockCount(mostLines);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void SimLogView::appendLine(const QString& line, const QString& tip)
{
    QScrollBar* bar = verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    const int shown = bar->value(); // the first line shown, the bar counting lines
    const bool full = blockCount() >= maximumBlockCount();
    appendPlainText(line);
    if (!tip.isEmpty())
        document()->lastBlock().setUserData(new LineTip(tip));
    // The oldest line went to make room: the lines read move up by one.
    bar->setValue(following ? bar->maximum() : std::max(0, shown - (full ? 1 : 0)));
}

QString SimLogView::tipAt(const QPoint& viewportPoint) const
{
    const QTextBlock block = cursorForPosition(viewportPoint).block();
    // Below the last line is no line.
    if (!blockBoundingGeometry(block).translated(contentOffset()).contains(viewportPoint))
        return {};
    const auto* tip = static_cast<const LineTip*>(block.userData());
    return tip ? tip->text : QString();
}

bool SimLogView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = tipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

} // namespace marvex
