#pragma once

#include "reports/StockDrillDownForm.h"

namespace pos::reports {

// 제품원장 [ POS2041R ], opened from the stock status: one variant's history with its running stock:
// arrivals, returns, sales and confirmed adjustments by date and partner.
class TPOS2041RFORM : public StockDrillDownForm
{
    Q_OBJECT
public:
    TPOS2041RFORM(app::AppServices& services, const DrillDownKeys& keys, const QString& referenceDate,
                  QWidget* parent = nullptr);
};

} // namespace pos::reports
