#pragma once
// The timing of the simulator's slaves under the request table: a line per slave (round trip
// min, median, 99th percentile and max, the median period, answers per second, timeouts), the
// proposed answer timeout and the button that takes it over into the configuration through
// the saving of Set Communication (core/simulate/ProposedTimeout.h), after a question naming
// the old and the new value.
#include <QGroupBox>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace marvex {

struct AppContext;
class Prompter;
class Simulator;

class SimTimingPanel : public QGroupBox {
    Q_OBJECT
public:
    SimTimingPanel(const AppContext& context, Prompter& prompter, QWidget* parent);

    void Set_Lang();
    // Shows the figures of the simulator (none: empty, no proposal).
    void refresh(const Simulator* simulator);
    void Btn_Use_TimeoutClick();

signals:
    // The configuration's answer timeout was changed.
    void answerTimeoutChanged();

private:
    const AppContext& ctx_;
    Prompter& prompter_;
    QTableWidget* G_SlaveTiming = nullptr;
    QLabel* L_Proposal = nullptr;
    QPushButton* Btn_Use_Timeout = nullptr;
    std::optional<int> proposal_; // as shown
};

} // namespace marvex
