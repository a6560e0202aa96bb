#pragma once

#include "reports/ReportBuilder.h"

#include <QList>
#include <QString>

namespace pos::reports {

// The peer brands' sales status: the brands ranked by the amounts the store
// recorded for them over a period, for the whole period or date by date.
class PeerSalesStatusReport : public ReportBuilder
{
public:
    // Selector items, by caption.
    enum class Layout
    {
        Whole, // "전체"
        ByDate // "일자별"
    };
    enum class Order
    {
        Normal, // "정상순"
        Total   // "합계순"
    };

    // The ranking statement (:p_매장코드, :p_From, :p_To).
    static QString rankingSql(Layout layout, Order order);

    // The period of the params' date ("yyyymmdd~yyyymmdd", or one day) and the selectors.
    static bool period(const ReportParams& params, QString* from, QString* to);
    static Layout layoutOf(const ReportParams& params);
    static Order orderOf(const ReportParams& params);

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
    // Beside the sheet: the brands' totals over the whole period as lying bars, largest first.
    bool hasChart() const override { return true; }
    ReportChart chart() const override;

private:
    // Each brand's total over the period, largest first, as the last inquiry found them.
    struct BrandTotal
    {
        QString name;
        double total = 0;
    };
    QList<BrandTotal> m_totals;
    QString m_from;
    QString m_to;
};

} // namespace pos::reports
