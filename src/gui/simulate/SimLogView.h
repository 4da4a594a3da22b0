#pragma once
// The simulator's error log: a line each, the newest at the bottom. It follows its newest line
// while the user reads at the bottom; scrolled up, what the user reads stays in place (also when
// the oldest lines go, the log keeping a bounded number of them), and back at the bottom it
// follows again. A line may carry more than it shows (a slave's outage: the requests it
// stopped), which its tooltip gives.
#include <QPlainTextEdit>

namespace marvex {

class SimLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    SimLogView(QWidget* parent, int mostLines);

    // Appends a line; tip, when not empty, is what its tooltip shows.
    void appendLine(const QString& line, const QString& tip = {});
    // The tooltip of the line at that point of the viewport; empty for a line without one.
    QString tipAt(const QPoint& viewportPoint) const;

protected:
    bool viewportEvent(QEvent* event) override;
};

} // namespace marvex
