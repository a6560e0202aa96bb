#pragma once

#include "reports/ArrivalReturnReports.h"
#include "reports/ReportForm.h"

namespace pos::reports {

// The monthly arrivals and returns screens: a month box (Enter runs the
// inquiry) and a sheet whose rows open the day's screen on a double-click.
class GoodsFlowMonthForm : public ReportForm
{
    Q_OBJECT
public:
    GoodsFlowMonthForm(app::AppServices& services, GoodsFlow flow, QWidget* parent);
    // Opens the day screen of a sheet row, as a double-click on it does: the
    // date of column A goes into its day box as typed, its inquiry runs and
    // it is shown in front of this screen, centred. Returns the new screen.
    ReportForm* openDay(int row);

private:
    GoodsFlow m_flow;
};

// The daily arrivals and returns screens: a day box (Enter does nothing)
// and "  조회".
class GoodsFlowDayForm : public ReportForm
{
    Q_OBJECT
public:
    GoodsFlowDayForm(app::AppServices& services, GoodsFlow flow, QWidget* parent);
};

// 월 입점 현황
class TPOS2100RFORM : public GoodsFlowMonthForm
{
    Q_OBJECT
public:
    explicit TPOS2100RFORM(app::AppServices& services, QWidget* parent = nullptr)
        : GoodsFlowMonthForm(services, GoodsFlow::Arrivals, parent)
    {}
};

// 일별 입점 현황
class TPOS2101RFORM : public GoodsFlowDayForm
{
    Q_OBJECT
public:
    explicit TPOS2101RFORM(app::AppServices& services, QWidget* parent = nullptr)
        : GoodsFlowDayForm(services, GoodsFlow::Arrivals, parent)
    {}
};

// 월 반품 현황
class TPOS2110RFORM : public GoodsFlowMonthForm
{
    Q_OBJECT
public:
    explicit TPOS2110RFORM(app::AppServices& services, QWidget* parent = nullptr)
        : GoodsFlowMonthForm(services, GoodsFlow::Returns, parent)
    {}
};

// 일별 반품 현황
class TPOS2111RFORM : public GoodsFlowDayForm
{
    Q_OBJECT
public:
    explicit TPOS2111RFORM(app::AppServices& services, QWidget* parent = nullptr)
        : GoodsFlowDayForm(services, GoodsFlow::Returns, parent)
    {}
};

} // namespace pos::reports
