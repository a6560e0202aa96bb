/*
 * Supplies the returns screen title and a StockReturnsReport to StockDrillDownForm, passing on the
 * row keys, reference date and parent unchanged.
 */
#include "reports/TPOS2043RFORM.h"

using namespace pos::app;

namespace pos::reports {

TPOS2043RFORM::TPOS2043RFORM(AppServices& services, const DrillDownKeys& keys, const QString& referenceDate,
                             QWidget* parent)
    : StockDrillDownForm(services, DrillDownScreen("POS2043R", "반품현황 [ POS2043R ]"),
                         std::make_unique<StockReturnsReport>(), keys, referenceDate, parent)
{}

} // namespace pos::reports
