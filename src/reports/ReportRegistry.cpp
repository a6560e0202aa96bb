#include "reports/ReportRegistry.h"

#include "reports/CustomerReports.h"
#include "reports/DailySettlement.h"
#include "reports/ArrivalReturnReports.h"
#include "reports/ReceiptsIssues.h"
#include "reports/RepurchaseStatus.h"
#include "reports/StockByStore.h"
#include "reports/StockTakingStatus.h"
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
    {"POS2050R", "일별 수불 현황 [ POS2050R ]", ReportDateKind::Day, make<ReceiptsIssuesReport>,
     "--date 기준일자(yyyymmdd)  --choose 전체|정상|가격인하|균일|기타 (기본 전체)"},
    {"POS2090R", "매장별 재고 현황 [ POS2090R ]", ReportDateKind::None, make<StockByStoreReport>,
     "--option 품번=제품코드 또는 품번+색상  --choose 전체|정상|가격인하|균일|기타 (기본 전체)"},
    {"POS2100R", "월 입점 현황 [ POS2100R ]", ReportDateKind::Month, make<MonthlyArrivalsReport>,
     "--date 입점월(yyyymm)"},
    {"POS2101R", "일별 입점 현황 [ POS2101R ]", ReportDateKind::Day, make<DailyArrivalsReport>,
     "--date 입점일자(yyyymmdd)"},
    {"POS2110R", "월 반품 현황 [ POS2110R ]", ReportDateKind::Month, make<MonthlyReturnsReport>,
     "--date 반품월(yyyymm)"},
    {"POS2111R", "일별 반품 현황 [ POS2111R ]", ReportDateKind::Day, make<DailyReturnsReport>,
     "--date 반품일자(yyyymmdd)"},
    {"POS2120R", "재고 실사 현황 [ POS2120R ]", ReportDateKind::Day, make<StockTakingStatusReport>,
     "--date 실사일자(yyyymmdd)  --choose 전체|정상|가격인하|균일|기타 (기본 전체)"},
    {"POS2130R", "재매입 현황 [ POS2130R ]", ReportDateKind::Period, make<RepurchaseStatusReport>,
     "--date 기간(yyyymmdd~yyyymmdd)  --choose 할인재매입|재고재매입|전체 (기본 전체)  --choose 품번|일자 (기본 품번)"},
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
