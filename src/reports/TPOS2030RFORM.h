#pragma once

#include "reports/ReportForm.h"

class QRadioButton;

namespace pos::reports {

// 동업계 현황: the peer brands ranked by the amounts recorded for them over
// the sales period, for the whole period or date by date, by normal sales or
// by total. Enter in the from-date box moves on; Enter in the to-date box
// or "  조회" runs it.
class TPOS2030RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2030RFORM(app::AppServices& services, QWidget* parent = nullptr);

    app::DateEdit* toDateBox() const { return m_toDate; }

protected:
    ReportParams params() const override;

private:
    app::DateEdit* m_toDate;
    QRadioButton* m_whole;
    QRadioButton* m_byDate;
    QRadioButton* m_byNormal;
    QRadioButton* m_byTotal;
};

} // namespace pos::reports
