#pragma once
#include "foundation/Prompter.h"

namespace marvex {

// The Prompter of the running program: modal message boxes.
class GuiPrompter : public Prompter {
public:
    void error(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& text) override;
    CloseAnswer askBeforeClosing(QWidget* parent, const CloseQuestion& question) override;
};

} // namespace marvex
