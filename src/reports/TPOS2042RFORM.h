#pragma once

#include "reports/StockDrillDownForm.h"

namespace pos::reports {

// 입점현황 [ POS2042R ], opened from the stock status: arrivals of one style and colour, all sizes, from head
// office and from other stores.
class TPOS2042RFORM : public StockDrillDownForm
{
    Q_OBJECT
public:
    TPOS2042RFORM(app::AppServices& services, const DrillDownKeys& keys, const QString& referenceDate,
                  QWidget* parent = nullptr);
};

} // namespace pos::reports
