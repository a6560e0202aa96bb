/*
 * Sets up the general report form for the daily settlement with its screen id, title and day box;
 * the DailySettlementReport builder supplies the content.
 */
#include "reports/TPOS2010RFORM.h"

#include "reports/DailySettlement.h"

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

TPOS2010RFORM::TPOS2010RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2010R"), QStringLiteral("일일 매장 정산서 [ POS2010R ]"),
                              QStringLiteral("정산일자"), ReportDateKind::Day, true, QString()},
                 std::make_unique<DailySettlementReport>(), parent)
{}

} // namespace pos::reports
