#pragma once

#include "reports/ReportChart.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace pos::db {
class Session;
class StatementTrace;
} // namespace pos::db

namespace pos::reports {

class SheetModel;

// Whether a report asks for a day (yyyymmdd), a month (yyyymm), a period of
// days (yyyymmdd~yyyymmdd) or no date at all.
enum class ReportDateKind
{
    Day,
    Month,
    Period,
    None
};

// What a report runs for: the signed-on store, the date box's value and the
// report's own selectors.
struct ReportParams
{
    QString storeCode;
    QString date; // the date box's digits: yyyymmdd, or yyyymm for a month report
    QHash<QString, QString> options;
    // The items chosen in the report's selectors, by caption ("구매금액", "고객성명순"); a
    // selector without one takes its default.
    QStringList choices;
    const db::StatementTrace* trace = nullptr; // for the reports that keep their statement text
};

// How an inquiry ended.
struct ReportOutcome
{
    enum class Status
    {
        Filled,
        NoData,
        Failed
    };
    Status status = Status::Filled;
    QString error; // the database's text when Failed

    static ReportOutcome filled() { return {}; }
    static ReportOutcome noData() { return {Status::NoData, {}}; }
    static ReportOutcome failed(const QString& error) { return {Status::Failed, error}; }
    bool ok() const { return status == Status::Filled; }
};

// The message of the reports that stop when their statement finds nothing.
inline const QString kNoDataMessage = QStringLiteral("[*] 자료가 존재하지 않습니다........");

// Customers whose personal data (names, telephone numbers, addresses) a
// report's last build shows: how many, and the one customer of a report on
// one. The report screen and `pos-admin report` log each showing, print and
// export of it.
struct ShownCustomers
{
    int count = 0;
    QString customerCode; // a report on one customer; empty for a list
    int noticeRow = 0;    // the sheet's row that says it holds personal data (shown across the sheet)
};

// A report without widgets: it lays out its template on a sheet and fills it
// from its statements. The report screen and `pos-admin report` both run it.
class ReportBuilder
{
public:
    virtual ~ReportBuilder() = default;
    // Headings, widths, number formats and label cells of the empty report.
    virtual void setupTemplate(SheetModel& sheet) const = 0;
    // Runs the statements and fills the sheet. Database errors end the
    // inquiry with Failed and the database's text.
    virtual ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) = 0;
    // Whether the report shows a bar chart beside its sheet. chart() then
    // describes the result of the last build, and is empty before the first
    // and after an empty one. The screen draws it beside the sheet and prints
    // it on a page of its own; `pos-admin report --chart` saves it as PNG.
    virtual bool hasChart() const { return false; }
    virtual ReportChart chart() const { return {}; }
    // The customers the last build shows personal data of; nothing for a
    // report without any.
    virtual ShownCustomers shownCustomers() const { return {}; }
};

} // namespace pos::reports
