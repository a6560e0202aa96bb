#pragma once

#include "reports/StockDrillDownForm.h"

namespace pos::reports {

// 반품현황 [ POS2043R ], opened from the stock status: returns of one style and colour, all sizes, to head
// office and transfers to other stores.
class TPOS2043RFORM : public StockDrillDownForm
{
    Q_OBJECT
public:
    TPOS2043RFORM(app::AppServices& services, const DrillDownKeys& keys, const QString& referenceDate,
                  QWidget* parent = nullptr);
};

} // namespace pos::reports
