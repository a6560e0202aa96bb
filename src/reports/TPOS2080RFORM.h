#pragma once

#include "reports/ReportForm.h"

class QRadioButton;

namespace pos::reports {

// 고객 LIST: the store's customers with the address and telephone their mail
// goes to, by code or by name. "  조회" runs it.
class TPOS2080RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2080RFORM(app::AppServices& services, QWidget* parent = nullptr);

protected:
    ReportParams params() const override;

private:
    QList<QRadioButton*> m_orders;
};

} // namespace pos::reports
