#pragma once

#include "reports/ReportBuilder.h"
#include "reports/SheetExport.h"
#include "reports/SheetModel.h"

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
class WaitPanel;
} // namespace pos::app

namespace pos::reports {

class ReportChartView;
class SheetView;

// How one report screen looks: its id, caption, date label and date kind,
// whether Enter in the date box runs the inquiry, and its status line.
struct ReportScreen
{
    QString id;        // "POS2010R"
    QString title;     // "일일 매장 정산서 [ POS2010R ]"
    QString dateLabel; // caption of the date box
    ReportDateKind dateKind = ReportDateKind::Day;
    bool enterRunsInquiry = true;
    QString statusText; // empty: no status line
};

// The shape every report screen shares: a top bar with the date label, the
// date box (today's date on opening; none for ReportDateKind::None) and its
// calendar button, room for the report's own selectors, "  조회", "  인쇄"
// (print with preview), "  저장" (PDF, XLSX or CSV) and "  종료"; the sheet
// below; an optional status line; the wait panel during an inquiry. A report
// with a chart shows it beside the sheet, with "  차트" to show or hide it;
// each inquiry redraws it and a shown chart prints on a page of its own. A
// screen hands its ReportBuilder in and adds only what is its own
// (selectors, options, a drill-down on cellDoubleClicked of the view).
class ReportForm : public QWidget
{
    Q_OBJECT
public:
    ReportForm(app::AppServices& services, ReportScreen screen, std::unique_ptr<ReportBuilder> builder,
               QWidget* parent = nullptr);
    ~ReportForm() override;

    const ReportScreen& screen() const { return m_screen; }
    SheetModel& sheet() { return m_sheet; }
    SheetView* sheetView() const { return m_view; }
    app::DateEdit* dateBox() const { return m_dateBox; }
    app::CalendarButton* calendarButton() const { return m_calendar; }
    app::WaitPanel* waitPanel() const { return m_wait; }
    QLabel* statusLine() const { return m_status; }
    // The chart beside the sheet and its show/hide button; null for a report without a chart.
    ReportChartView* chartView() const { return m_chart; }
    QPushButton* chartButton() const { return m_chartButton; }
    // Where a screen puts its own selectors, between the calendar button and the commands.
    QHBoxLayout* selectorBar() const { return m_selectors; }
    // The commands, for screens that run otherwise (by a selector) or relabel them.
    QPushButton* inquireButton() const { return m_inquire; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* closeButton() const { return m_close; }

    // The inquiry: the wait panel runs while the builder fills the sheet; an
    // empty result shows the no-data message, a database error its text.
    ReportOutcome inquire();
    // Writes the sheet as shown to a .pdf, .xlsx or .csv file (a sheet of
    // customers' personal data once its export is on record).
    bool exportTo(const QString& path, QString* error) const;
    SheetDocumentInfo documentInfo() const;

protected:
    // The store and the date box's value; screens with selectors add options.
    virtual ReportParams params() const;
    app::AppServices& services() const { return m_services; }
    ReportBuilder& builder() const { return *m_builder; }
    // After each inquiry, once the sheet is filled (or not), for what a
    // screen shows beside it.
    virtual void afterInquiry(const ReportOutcome&) {}
    void resizeEvent(QResizeEvent* event) override;

private:
    // Beside a chart the sheet keeps the width that shows all its columns
    // (as far as the window leaves the chart its least width).
    void fitSplit();
    void print();
    void save();
    // Logs that the sheet's customers are shown, printed or exported
    // (`action`); false, with the clerk's message in *error, when no record
    // could be kept. Nothing for a report without personal data.
    bool recordPersonalData(const QString& action, QString* error) const;

    app::AppServices& m_services;
    ReportScreen m_screen;
    std::unique_ptr<ReportBuilder> m_builder;
    SheetModel m_sheet;
    SheetView* m_view = nullptr;
    app::DateEdit* m_dateBox = nullptr;
    app::CalendarButton* m_calendar = nullptr;
    QHBoxLayout* m_selectors = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_inquire = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_chartButton = nullptr;
    QSplitter* m_split = nullptr;
    ReportChartView* m_chart = nullptr;
    app::WaitPanel* m_wait = nullptr;
};

// "매장: A1001 롯데백화점 본점   일자: 2026/12/15" under a printed report's title;
// "기간: 2026/12/01 ~ 2026/12/31" for a period (yyyymmdd~yyyymmdd), nothing
// after the store for a report without a date.
QString ReportSubtitle(const QString& storeCode, const QString& storeName, const QString& date);

} // namespace pos::reports
