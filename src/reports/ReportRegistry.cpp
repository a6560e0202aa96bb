#include "reports/ReportRegistry.h"

#include "reports/DailySettlement.h"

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
