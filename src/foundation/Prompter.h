#pragma once
// The error box, the Yes/No question, the information box and the question before a window
// closes. Windows never show message boxes themselves; tests install a Prompter that records
// and answers from a script.
#include <QString>

class QWidget;

namespace marvex {

// The answers to the question before a window closes with something that would be lost.
enum class CloseAnswer {
    Close,     // close anyway
    SaveFirst, // save what would be lost, then close
    Stay,      // keep the window open
};

// That question: its text and the text of each answer's button. An empty save is not offered.
struct CloseQuestion {
    QString text;
    QString close;
    QString save;
    QString stay;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Error icon, OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Confirmation box with Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // Information icon, OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // Warning icon, a button for each answer offered; Stay is the default, and Escape or the
    // box's own close box stays.
    virtual CloseAnswer askBeforeClosing(QWidget* parent, const CloseQuestion& question) = 0;
};

} // namespace marvex
