#pragma once

#include "reports/ReportBuilder.h"

#include <QString>
#include <QStringList>

namespace pos::reports {

// 재매입 현황: the re-purchase movements of a period (returns 'M'/'L' and
// issues 'C'/'B' of the store day totals), per style with a grand total, or
// per date and style with a subtotal per date and a grand total. The sheet's
// columns are the statement's own result columns.
class RepurchaseStatusReport : public ReportBuilder
{
public:
    enum class Grouping
    {
        Style, // "품번"
        Date   // "일자"
    };
    static QStringList kindItems();     // "할인재매입", "재고재매입", "전체"
    static QStringList groupingItems(); // "품번", "일자"
    static inline const QString kDefaultKind = QStringLiteral("전체");

    // The twelve sums per group, only groups with a sum not 0, the total
    // rows after the rows they sum (:p_매장코드, :p_From일자, :p_To일자,
    // :p_누계1 .. :p_누계4).
    static QString statementSql(Grouping grouping);

    void setupTemplate(SheetModel& sheet) const override;
    // The period is params.date as "yyyymmdd~yyyymmdd"; the kind and the
    // grouping come from the choices ("전체" and "품번" when not chosen).
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
};

} // namespace pos::reports
