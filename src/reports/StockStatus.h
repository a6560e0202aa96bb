#pragma once

#include "reports/ReportBuilder.h"

#include <QString>

namespace pos::app {
struct BarcodeLayout;
}

namespace pos::reports {

// The keys a stock status row hands to its drill-downs: the variant text of
// column A cut by the barcode layout's lengths.
struct StockRowKeys
{
    QString style;
    QString colour;
    QString size;
};
// With re-orders merged the style part is one character shorter (its first 8).
StockRowKeys CutStockRowKey(const QString& text, const app::BarcodeLayout& layout, bool reordersMerged);

// 재고 현황: per variant of the store, as of the reference date, the
// arrivals, returns, sales, adjustments and stock, the stock of every other
// store and of head office, and a total row. Beside it a chart of the
// store's stock per size.
//
// Options: 품번, a style prefix (empty for all). Choices, by caption without
// blanks: "재고량이있는것" keeps only variants with store stock (default
// "전체품번"); "리오다포함" merges re-orders into their first 8 characters
// (default "리오다미포함").
class StockStatusReport : public ReportBuilder
{
public:
    static inline const QString kStyleOption = QStringLiteral("품번");
    static inline const QString kAllVariants = QStringLiteral("전체품번");
    static inline const QString kInStock = QStringLiteral("재고량이있는것");
    static inline const QString kReordersApart = QStringLiteral("리오다미포함");
    static inline const QString kReordersMerged = QStringLiteral("리오다포함");

    // The six parts united and summed per variant (:p_매장코드, :p_기준일자,
    // :p_품번 as a LIKE prefix pattern). With `chainTotal` the other stores'
    // running stock is the chain's (영업전매장누계, kept by the books) minus
    // the store's own, instead of a sum over every other store's rows.
    static QString stockSql(bool reordersMerged, bool inStockOnly, bool chainTotal = false);
    // Styles starting with :p_품번 (a LIKE pattern) and their names.
    static QString styleLookupSql();

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
    bool hasChart() const override { return true; }
    ReportChart chart() const override { return m_chart; }

private:
    ReportChart m_chart;
};

// Whether a selector item (its caption without blanks) was chosen.
bool Chosen(const ReportParams& params, const QString& item);
// A typed style prefix as a LIKE pattern: LIKE's own wildcards are dropped.
QString StylePrefixPattern(const QString& prefix);

} // namespace pos::reports
