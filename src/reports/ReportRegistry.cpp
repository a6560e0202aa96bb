/*
 * Keeps a fixed table of the reports and answers lookups in it. A caller takes the whole table
 * from Reports() or one row from FindReport(), reads its caption, date kind and help text, and
 * calls the row's make to get a builder. The table holds only literals and function pointers, so
 * no builder exists before make runs. A new report needs its header included here and a row of its
 * own.
 */
#include "reports/ReportRegistry.h"

#include "reports/ArrivalReturnReports.h"
#include "reports/CustomerReports.h"
#include "reports/DailySettlement.h"
#include "reports/PeerSalesStatus.h"
#include "reports/ReceiptsIssues.h"
#include "reports/RepurchaseStatus.h"
#include "reports/SalesStatus.h"
#include "reports/StockByStore.h"
#include "reports/StockDrillDown.h"
#include "reports/StockStatus.h"
#include "reports/StockTakingStatus.h"

using namespace pos::db;

namespace pos::reports {

namespace {

// The instantiations share one signature, so their addresses fit the table's make pointer
// whichever builder they create. Builder must derive from ReportBuilder and be constructible
// without arguments. A call gives a new object owned by the caller, so what a builder keeps
// between calls, such as the chart of MonthlySalesReport, is not shared between two users of the
// same row.
template <typename Builder> std::unique_ptr<ReportBuilder> make()
{
    return std::make_unique<Builder>();
}

// One line per report.
const ReportEntry kReports[] = {
    {"POS2010R", "일일 매장 정산서 [ POS2010R ]", ReportDateKind::Day, make<DailySettlementReport>},
    {"POS2020R", "월 판매현황 [ POS2020R ]", ReportDateKind::Month, make<MonthlySalesReport>,
     "--date 매출일자(yyyymm)"},
    {"POS2021R", "일별 판매 현황 [ POS2021R ]", ReportDateKind::Day, make<DailySalesReport>,
     "--date 판매일자(yyyymmdd)"},
    {"POS2040R", "재고 현황 [ POS2040R ]", ReportDateKind::Day, make<StockStatusReport>,
     "--date 기준일자(yyyymmdd)  --option 품번=품번 앞부분 (없으면 전체)  --choose 전체품번|재고량이있는것 "
     "(기본 "
     "전체품번)  --choose 리오다미포함|리오다포함 (기본 리오다미포함)"},
    {"POS2041R", "제품원장 [ POS2041R ]", ReportDateKind::Day, make<ProductLedgerReport>,
     "--date 재고 현황의 기준일자(yyyymmdd)  --option 품번=  --option 색상=  --option 사이즈=  --option "
     "사이즈위치="},
    {"POS2042R", "입점현황 [ POS2042R ]", ReportDateKind::Day, make<StockArrivalsReport>,
     "--date 재고 현황의 기준일자(yyyymmdd)  --option 품번=  --option 색상="},
    {"POS2043R", "반품현황 [ POS2043R ]", ReportDateKind::Day, make<StockReturnsReport>,
     "--date 재고 현황의 기준일자(yyyymmdd)  --option 품번=  --option 색상="},
    {"POS2044R", "판매현황 [ POS2044R ]", ReportDateKind::Day, make<StockSalesReport>,
     "--date 재고 현황의 기준일자(yyyymmdd)  --option 품번=  --option 색상="},
    {"POS2030R", "동업계 현황 [ POS2030R ]", ReportDateKind::Period, make<PeerSalesStatusReport>,
     "--date 매출기간(yyyymmdd~yyyymmdd)  --choose 전체|일자별 (기본 전체)  --choose 정상순|합계순 (기본 "
     "정상순)"},
    {"POS2060R", "고객별 구매 현황 [ POS2060R ]", ReportDateKind::Period, make<CustomerPurchasesReport>,
     "--date 구매기간(yyyymmdd~yyyymmdd)  --choose 구매건수|구매수량|구매금액 (기본 구매금액)"},
    {"POS2070R", "고객 구매 원장 [ POS2070R ]", ReportDateKind::Period, make<CustomerLedgerReport>,
     "--date 구매기간(yyyymmdd~yyyymmdd)  --option 고객코드=고객번호"},
    {"POS2080R", "고객 LIST [ POS2080R ]", ReportDateKind::None, make<CustomerListReport>,
     "--choose 고객번호순|고객성명순 (기본 고객번호순)"},
    {"POS2140R", "동의 재확인 대상 [ POS2140R ]", ReportDateKind::Day, make<ConsentRecheckReport>,
     "--date 기준일자(yyyymmdd): 그날 동의 후 2년이 지났거나 한 번도 답하지 않은 고객"},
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
     "--date 기간(yyyymmdd~yyyymmdd)  --choose 할인재매입|재고재매입|전체 (기본 전체)  --choose 품번|일자 "
     "(기본 품번)"},
};

} // namespace

// The span views the static table without copying it. Rows come in table order, which is not id
// order: POS2030R stands after POS2044R.
std::span<const ReportEntry> Reports()
{
    return kReports;
}

const ReportEntry* FindReport(const QString& id)
{
    // The whole id has to match: "pos2010r" finds the first row, "POS2010" finds none. The scan
    // stops at the first match, so a second row with the same id would not be reached. The pointer
    // leads into the static table and must not be deleted.
    for (const ReportEntry& e : kReports)
        if (id.compare(QLatin1String(e.id), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

} // namespace pos::reports
