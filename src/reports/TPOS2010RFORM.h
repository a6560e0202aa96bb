#pragma once

#include "reports/ReportForm.h"

namespace pos::reports {

// 일일 매장 정산서: the day's sales, payments and stock movement of the
// signed-on store, for the date in the date box (today on opening). Enter in
// the date box or "  조회" runs it.
class TPOS2010RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2010RFORM(app::AppServices& services, QWidget* parent = nullptr);
};

} // namespace pos::reports
