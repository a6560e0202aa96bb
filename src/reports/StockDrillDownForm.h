#pragma once

#include "reports/ReportForm.h"
#include "reports/StockDrillDown.h"

class QLabel;

namespace pos::reports {

// The screen of a drill-down: no date box, Enter runs nothing.
ReportScreen DrillDownScreen(const char* id, const char* title);

// The shape of the stock drill-downs: no date box; the top bar shows the
// keys handed over by the stock status in large text, then "  조회" (run
// again) and "  종료" (back to the stock status). The history runs up to
// the stock status's reference date.
class StockDrillDownForm : public ReportForm
{
    Q_OBJECT
public:
    StockDrillDownForm(app::AppServices& services, ReportScreen screen,
                       std::unique_ptr<ReportBuilder> builder, const DrillDownKeys& keys,
                       const QString& referenceDate, QWidget* parent = nullptr);

    const DrillDownKeys& keys() const { return m_keys; }
    QLabel* keysLabel() const { return m_keysLabel; }

protected:
    ReportParams params() const override;

private:
    DrillDownKeys m_keys;
    QString m_referenceDate;
    QLabel* m_keysLabel;
};

} // namespace pos::reports
