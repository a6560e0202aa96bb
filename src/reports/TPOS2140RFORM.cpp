/*
 * Binds the consent re-check report to the shared form with one reference day; it adds no widgets
 * or parameters of its own, so input and inquiry follow ReportForm unchanged.
 */
#include "reports/TPOS2140RFORM.h"

#include "reports/CustomerReports.h"

namespace pos::reports {

TPOS2140RFORM::TPOS2140RFORM(app::AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2140R"), QStringLiteral("동의 재확인 대상 [ POS2140R ]"),
                              QStringLiteral("기준일자"), ReportDateKind::Day, true,
                              QStringLiteral("동의한 지 2년이 지났거나 한 번도 답하지 않은 고객입니다. "
                                             "고객 등록 화면에서 다시 물어 기록하십시오.")},
                 std::make_unique<ConsentRecheckReport>(), parent)
{}

} // namespace pos::reports
