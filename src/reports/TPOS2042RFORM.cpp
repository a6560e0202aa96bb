/*
 * Supplies the arrivals screen title and a StockArrivalsReport to StockDrillDownForm, passing on
 * the row keys, reference date and parent unchanged.
 */
#include "reports/TPOS2042RFORM.h"

using namespace pos::app;

namespace pos::reports {

TPOS2042RFORM::TPOS2042RFORM(AppServices& services, const DrillDownKeys& keys, const QString& referenceDate,
                             QWidget* parent)
    : StockDrillDownForm(services, DrillDownScreen("POS2042R", "입점현황 [ POS2042R ]"),
                         std::make_unique<StockArrivalsReport>(), keys, referenceDate, parent)
{}

} // namespace pos::reports
