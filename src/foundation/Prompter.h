#pragma once
// The error box, the Yes/No question and the information box. Windows never show message
// boxes themselves; tests install a Prompter that records and answers from a script.
#include <QString>

class QWidget;

namespace marvex {

class Prompter {
public:
    virtual ~Prompter() = default;
    // Error icon, OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Confirmation box with Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // Information icon, OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
};

} // namespace marvex
