#pragma once

#include "reports/ReportForm.h"

namespace pos::app {
class UpperLineEdit;
}

namespace pos::reports {

class ReportChoiceBar;
class StockByStoreReport;

// 매장별 재고 현황: the stock of one style and colour in every warehouse and
// every other store, by size. The screen has no date: the product box takes
// a scanned or typed code, and choosing a sale type runs the inquiry;
// changing the product box clears the choice.
class TPOS2090RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2090RFORM(app::AppServices& services, QWidget* parent = nullptr);
    ReportChoiceBar* saleTypes() const { return m_saleTypes; }
    app::UpperLineEdit* productBox() const { return m_product; }

protected:
    ReportParams params() const override;

private:
    app::UpperLineEdit* m_product;
    ReportChoiceBar* m_saleTypes;
};

} // namespace pos::reports
