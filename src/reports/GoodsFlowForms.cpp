/*
 * Sets up the monthly and daily arrivals and returns screens on a shared report form. The flow
 * chooses the captions and the report builder, so the two directions differ in nothing else here.
 * A double-click on a month row opens the day screen of the same flow, which gets the row's date
 * and runs its inquiry before it is shown.
 */
#include "reports/GoodsFlowForms.h"

#include "reports/SheetView.h"

#include "app/Widgets.h"

#include <QGuiApplication>
#include <QScreen>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

namespace {

ReportScreen monthScreen(GoodsFlow flow)
{
    const bool in = flow == GoodsFlow::Arrivals;
    return ReportScreen{in ? QStringLiteral("POS2100R") : QStringLiteral("POS2110R"),
                        in ? QStringLiteral("월 입점 현황 [ POS2100R ]")
                           : QStringLiteral("월 반품 현황 [ POS2110R ]"),
                        in ? QStringLiteral("입점일자") : QStringLiteral("반품일자"),
                        ReportDateKind::Month,
                        true,
                        QStringLiteral("  ==>  일자를 더블클릭하면 상세 자료를  보실 수 있습니다.")};
}

ReportScreen dayScreen(GoodsFlow flow)
{
    const bool in = flow == GoodsFlow::Arrivals;
    return ReportScreen{in ? QStringLiteral("POS2101R") : QStringLiteral("POS2111R"),
                        in ? QStringLiteral("일별 입점 현황 [ POS2101R ]")
                           : QStringLiteral("일별 반품 현황 [ POS2111R ]"),
                        in ? QStringLiteral("입점일자") : QStringLiteral("반품일자"),
                        ReportDateKind::Day,
                        false,
                        QString()};
}

} // namespace

// The first branch names the base pointer type outright because the two builders' own pointer
// types have no common type; the second branch then converts to it.
GoodsFlowMonthForm::GoodsFlowMonthForm(AppServices& services, GoodsFlow flow, QWidget* parent)
    : ReportForm(services, monthScreen(flow),
                 flow == GoodsFlow::Arrivals
                     ? std::unique_ptr<ReportBuilder>(std::make_unique<MonthlyArrivalsReport>())
                     : std::make_unique<MonthlyReturnsReport>(),
                 parent),
      m_flow(flow)
{
    // The column is ignored, so a double-click anywhere in a row opens its day.
    connect(sheetView(), &SheetView::cellDoubleClicked, this, [this](int row, int) { openDay(row); });
}

ReportForm* GoodsFlowMonthForm::openDay(int row)
{
    // The cast gives both branches the type ReportForm*, which the conditional needs for two
    // sibling classes.
    ReportForm* day = m_flow == GoodsFlow::Arrivals ? static_cast<ReportForm*>(new TPOS2101RFORM(services()))
                                                    : new TPOS2111RFORM(services());
    // The date as shown ("2026/12/15") typed into the day box: its digits
    // fill the box. The total row gives no date and an empty day.
    QString digits;
    for (const QChar c : sheet().text(row, 1))
        if (c.isDigit())
            digits += c;
    day->dateBox()->setValue(digits);
    day->inquire();
    // Qt applies a change of modality when a window is next shown, so this has to come before
    // show().
    day->setWindowModality(Qt::ApplicationModal);
    // Centres on the screen this form is on, or on the primary one. With neither, the window keeps
    // its default position.
    if (const QScreen* screen = QWidget::screen() ? QWidget::screen() : QGuiApplication::primaryScreen()) {
        QRect frame = day->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        day->move(frame.topLeft());
    }
    day->show();
    return day;
}

GoodsFlowDayForm::GoodsFlowDayForm(AppServices& services, GoodsFlow flow, QWidget* parent)
    : ReportForm(services, dayScreen(flow),
                 flow == GoodsFlow::Arrivals
                     ? std::unique_ptr<ReportBuilder>(std::make_unique<DailyArrivalsReport>())
                     : std::make_unique<DailyReturnsReport>(),
                 parent)
{}

} // namespace pos::reports
