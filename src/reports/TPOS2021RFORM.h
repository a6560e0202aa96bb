#pragma once

#include "reports/ReportForm.h"

namespace pos::reports {

// 일별 판매 현황: one date's sales summary and detail, opened from the
// monthly sales status with its date; several may be open at once. Only
// "  조회" runs it (Enter in the day box does not).
class TPOS2021RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2021RFORM(app::AppServices& services, QWidget* parent = nullptr);
};

} // namespace pos::reports
