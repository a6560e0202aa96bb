#pragma once

#include "reports/StockDrillDownForm.h"

namespace pos::reports {

// 판매현황 [ POS2044R ], opened from the stock status: sales of one style and colour by date, size and sale
// category.
class TPOS2044RFORM : public StockDrillDownForm
{
    Q_OBJECT
public:
    TPOS2044RFORM(app::AppServices& services, const DrillDownKeys& keys, const QString& referenceDate,
                  QWidget* parent = nullptr);
};

} // namespace pos::reports
