#pragma once

#include "reports/ReportForm.h"

namespace pos::reports {

// 동의 재확인 대상: the store's customers to ask again for their marketing
// consent on the day of the date box: an agreement older than two years, or
// no answer at all. Enter in the date box or "  조회" runs it.
class TPOS2140RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2140RFORM(app::AppServices& services, QWidget* parent = nullptr);
};

} // namespace pos::reports
