#pragma once

#include "reports/ReportForm.h"

namespace pos::reports {

class TPOS2021RFORM;

// 월 판매현황: the store's sales per date of the month in the month box
// (this month on opening), with the chart of the net amount per day beside
// it. Enter in the month box or "  조회" runs it; double-clicking a date row
// opens that date's daily sales status.
class TPOS2020RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2020RFORM(app::AppServices& services, QWidget* parent = nullptr);

    // Opens the daily sales status of the date in column A of `row`, runs it
    // and shows it; nullptr (and the no-data message) when that row holds no
    // date with sales.
    TPOS2021RFORM* openDaily(int row);
};

} // namespace pos::reports
