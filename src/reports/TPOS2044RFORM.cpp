/*
 * Supplies the sales screen title and a StockSalesReport to StockDrillDownForm, passing on the row
 * keys, reference date and parent unchanged.
 */
#include "reports/TPOS2044RFORM.h"

using namespace pos::app;

namespace pos::reports {

TPOS2044RFORM::TPOS2044RFORM(AppServices& services, const DrillDownKeys& keys, const QString& referenceDate,
                             QWidget* parent)
    : StockDrillDownForm(services, DrillDownScreen("POS2044R", "판매현황 [ POS2044R ]"),
                         std::make_unique<StockSalesReport>(), keys, referenceDate, parent)
{}

} // namespace pos::reports
