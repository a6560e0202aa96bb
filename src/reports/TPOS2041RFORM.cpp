/*
 * Supplies the ledger's screen title and a ProductLedgerReport to StockDrillDownForm, passing on
 * the row keys, reference date and parent unchanged.
 */
#include "reports/TPOS2041RFORM.h"

using namespace pos::app;

namespace pos::reports {

TPOS2041RFORM::TPOS2041RFORM(AppServices& services, const DrillDownKeys& keys, const QString& referenceDate,
                             QWidget* parent)
    : StockDrillDownForm(services, DrillDownScreen("POS2041R", "제품원장 [ POS2041R ]"),
                         std::make_unique<ProductLedgerReport>(), keys, referenceDate, parent)
{}

} // namespace pos::reports
