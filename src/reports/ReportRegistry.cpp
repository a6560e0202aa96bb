#include "reports/ReportRegistry.h"

#include "reports/CustomerReports.h"
#include "reports/DailySettlement.h"
#include "reports/PeerSalesStatus.h"

using namespace pos::db;

namespace pos::reports {

namespace {

template <typename Builder> std::unique_ptr<ReportBuilder> make()
{
    return std::make_unique<Builder>();
}

// One line per report.
const ReportEntry kReports[] = {
    {"POS2010R", "일일 매장 정산서 [ POS2010R ]", ReportDateKind::Day, make<DailySettlementReport>},
    {"POS2030R", "동업계 현황 [ POS2030R ]", ReportDateKind::Period, make<PeerSalesStatusReport>,
     "--date 매출기간(yyyymmdd~yyyymmdd)  --choose 전체|일자별 (기본 전체)  --choose 정상순|합계순 (기본 정상순)"},
    {"POS2060R", "고객별 구매 현황 [ POS2060R ]", ReportDateKind::Period, make<CustomerPurchasesReport>,
     "--date 구매기간(yyyymmdd~yyyymmdd)  --choose 구매건수|구매수량|구매금액 (기본 구매금액)"},
    {"POS2070R", "고객 구매 원장 [ POS2070R ]", ReportDateKind::Period, make<CustomerLedgerReport>,
     "--date 구매기간(yyyymmdd~yyyymmdd)  --option 고객코드=고객번호"},
    {"POS2080R", "고객 LIST [ POS2080R ]", ReportDateKind::None, make<CustomerListReport>,
     "--choose 고객번호순|고객성명순 (기본 고객번호순)"},
};

} // namespace

std::span<const ReportEntry> Reports()
{
    return kReports;
}

const ReportEntry* FindReport(const QString& id)
{
    for (const ReportEntry& e : kReports)
        if (id.compare(QLatin1String(e.id), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

} // namespace pos::reports
