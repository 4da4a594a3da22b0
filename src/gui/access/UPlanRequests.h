#pragma once
// Plan Requests, opened by Set Access on the lists it shows: what the plan of the requests
// changes (the rows, the requests, each slave's cycle and each signal's place and update time,
// before and after), and Apply, which takes both planned lists into Set Access as one step of
// its undo history. A plan that leaves a signal uncarried, or moves pinned rows, is shown but
// not applied, with the reason.
#include "gui/common/MarvexDialog.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace marvex {

struct AppContext;
struct ShownListsPlan;

class TFPlanRequests : public MarvexDialog {
    Q_OBJECT
public:
    explicit TFPlanRequests(AppContext& context, QWidget* parent = nullptr);

    void Set_Lang() override;
    // Shows the plan; Apply is offered when it can be taken as it stands.
    void setPlan(const ShownListsPlan& plan);

    QPlainTextEdit* M_Plan = nullptr;
    QLabel* L_Why = nullptr;
    QPushButton* Btn_Apply = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    AppContext& ctx_;
};

} // namespace marvex
