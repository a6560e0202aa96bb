/*
 * Shows the monthly sales report and opens a daily report from its rows. A double click hands the
 * row to openDaily(), which copies the row's date into a new TPOS2021RFORM and runs the inquiry
 * before showing it. If that inquiry does not succeed, the new form is deleted without having been
 * shown.
 */
#include "reports/TPOS2020RFORM.h"

#include "reports/SalesStatus.h"
#include "reports/SheetView.h"
#include "reports/TPOS2021RFORM.h"

#include "app/Widgets.h"

#include <QRegularExpression>

using namespace pos::app;

namespace pos::reports {

TPOS2020RFORM::TPOS2020RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2020R"), QStringLiteral("월 판매현황 [ POS2020R ]"),
                              QStringLiteral("매출일자"), ReportDateKind::Month, true,
                              QStringLiteral("  ==>  일자를 더블클릭하면 상세 자료를  보실 수 있습니다.")},
                 std::make_unique<MonthlySalesReport>(), parent)
{
    // The column is ignored, so a double click on any cell of the row works.
    connect(sheetView(), &SheetView::cellDoubleClicked, this, [this](int row, int) { openDaily(row); });
}

TPOS2021RFORM* TPOS2020RFORM::openDaily(int row)
{
    auto* daily = new TPOS2021RFORM(services());
    // The date as shown ("2026/12/15") typed into the day box: its digits land in the mask.
    QString digits = sheet().text(row, 1);
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    daily->dateBox()->setValue(digits);
    if (!daily->inquire().ok()) {
        delete daily;
        return nullptr;
    }
    daily->show();
    return daily;
}

} // namespace pos::reports
