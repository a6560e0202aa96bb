/*
 * Sets up the general report form for one day's sales, with Enter not running the inquiry; the
 * DailySalesReport builder supplies the content.
 */
#include "reports/TPOS2021RFORM.h"

#include "reports/SalesStatus.h"

using namespace pos::app;

namespace pos::reports {

TPOS2021RFORM::TPOS2021RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2021R"), QStringLiteral("일별 판매 현황 [ POS2021R ]"),
                              QStringLiteral("판매일자"), ReportDateKind::Day, false, QString()},
                 std::make_unique<DailySalesReport>(), parent)
{}

} // namespace pos::reports
