/*
 * Runs one report from command-line words and writes its sheet, with the chart as a PNG if asked,
 * without opening a window. The words are looked up by name, the report ID picks a registry entry,
 * and that entry makes the builder. The store's name is read from the database before the builder
 * lays out its template and fills the sheet. If the result shows customers' personal data, the
 * export is recorded before a file is written. A step that fails writes one message to `err` and
 * returns at once, so later steps can rely on the earlier checks.
 */
#include "reports/ReportCommand.h"

#include "reports/ReportChartView.h"
#include "reports/ReportForm.h"
#include "reports/ReportRegistry.h"
#include "reports/SheetExport.h"
#include "reports/SheetModel.h"

#include "db/CustomerAccessLog.h"
#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QDate>
#include <QFileInfo>

#include <optional>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

namespace {

// The value of `--name value` or `--name=value`; nullopt when the option is absent.
std::optional<QString> option(const QStringList& args, const QString& name)
{
    // The first occurrence wins. An option that is last, or is followed by another `--` word,
    // counts as present without a value: `--store --date 20240105` yields an empty store, not
    // "--date".
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == name)
            return i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")) ? args[i + 1]
                                                                                       : QString();
        // The `=` is part of the comparison so that a longer option beginning with the same
        // letters does not match. For `--date=20240105`, mid(7) leaves "20240105".
        if (args[i].startsWith(name + QLatin1Char('=')))
            return args[i].mid(name.size() + 1);
    }
    return std::nullopt;
}

QString knownIds()
{
    QStringList ids;
    for (const ReportEntry& e : Reports())
        ids << QString::fromLatin1(e.id);
    return ids.join(QStringLiteral(", "));
}

// A month is checked as its first day: "202402" becomes "20240201" and passes, while "202413"
// becomes "20241301" and is no date. The length is tested first, so a day given to a month report
// is refused.
bool validDay(const QString& value, ReportDateKind kind)
{
    const int digits = kind == ReportDateKind::Month ? 6 : 8;
    if (value.size() != digits)
        return false;
    for (const QChar c : value)
        if (!c.isDigit())
            return false;
    const QString day = kind == ReportDateKind::Month ? value + QStringLiteral("01") : value;
    return QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid();
}

// Both ends of a period are required, even for a single day ("20240105~20240105"). The ends are
// compared as text, which gives calendar order because validDay has already made sure that both
// have eight digits.
bool validDate(const QString& value, ReportDateKind kind)
{
    if (kind != ReportDateKind::Period)
        return validDay(value, kind);
    const QStringList days = value.split(QLatin1Char('~'));
    return days.size() == 2 && validDay(days[0], kind) && validDay(days[1], kind) && days[0] <= days[1];
}

// The store's short name; nullopt when the store is not there (or the
// statement failed, with its text in *error).
std::optional<QString> storeName(Session& session, const QString& code, QString* error)
{
    Statement st(session, QStringLiteral("SELECT 거래처약명 FROM 공통거래처마스터 "
                                         "WHERE 거래처구분 = 'M' AND 거래처코드 = :p_매장코드"));
    st.bindText(QStringLiteral("p_매장코드"), code);
    // A failed statement fills *error, while a missing store leaves it alone. The caller tells the
    // two cases apart by that, so it must pass in an empty string.
    if (!st.open()) {
        *error = st.lastError();
        return std::nullopt;
    }
    if (st.eof())
        return std::nullopt;
    return st.text(0);
}

} // namespace

int RunReportCommandLine(const QStringList& args, Session& session, QTextStream& out, QTextStream& err)
{
    // The report ID has to be the first word; an option in its place is treated as a missing ID.
    if (args.isEmpty() || args[0].startsWith(QLatin1String("--"))) {
        err << "보고서 ID 가 필요합니다 (" << knownIds() << ")" << Qt::endl;
        return 2;
    }
    const ReportEntry* entry = FindReport(args[0]);
    if (!entry) {
        err << "알 수 없는 보고서입니다: " << args[0] << " (" << knownIds() << ")" << Qt::endl;
        return 2;
    }
    // Help is answered before the store, date and file are asked for, so the ID and `--help` are
    // enough. The builder made below serves just to ask whether the report has a chart.
    if (args.contains(QStringLiteral("--help"))) {
        out << entry->id << "  " << QString::fromUtf8(entry->title) << Qt::endl;
        if (entry->help)
            out << QString::fromUtf8(entry->help) << Qt::endl;
        if (entry->make()->hasChart())
            out << "  --chart FILE.png  보고서 옆의 차트를 PNG 파일로 저장" << Qt::endl;
        return 0;
    }
    // An absent option and one without a value both end up as an empty string here and get the
    // same message.
    const QString store = option(args, QStringLiteral("--store")).value_or(QString()).trimmed();
    if (store.isEmpty()) {
        err << "--store 매장코드가 필요합니다" << Qt::endl;
        return 2;
    }
    // A store's login reports only on its own store; the server would show
    // another store's report empty, which reads as "no sales".
    if (!LoginServesStore(session, store)) {
        err << kOtherStoreRefused << Qt::endl;
        return 1;
    }
    const char* dateFormat = entry->dateKind == ReportDateKind::Month    ? " (yyyymm)"
                             : entry->dateKind == ReportDateKind::Period ? " (yyyymmdd~yyyymmdd)"
                                                                         : " (yyyymmdd)";
    // A report without a date box takes no date.
    const std::optional<QString> date = entry->dateKind == ReportDateKind::None
                                            ? std::optional<QString>(QString())
                                            : option(args, QStringLiteral("--date"));
    // A report without a date arrives with an empty string rather than nullopt, so it passes this
    // test and `*date` can be read further down for every kind of report.
    if (!date || (entry->dateKind != ReportDateKind::None && !validDate(*date, entry->dateKind))) {
        err << "날짜가 올바르지 않습니다: " << date.value_or(QString()) << dateFormat << Qt::endl;
        return 2;
    }
    const QString path = option(args, QStringLiteral("--out")).value_or(QString());
    if (path.isEmpty()) {
        err << "--out 파일이 필요합니다 (.csv, .xlsx, .pdf)" << Qt::endl;
        return 2;
    }
    if (!IsSheetExportPath(path)) {
        err << "파일 형식은 .csv, .xlsx, .pdf 중 하나여야 합니다: " << path << Qt::endl;
        return 2;
    }

    std::unique_ptr<ReportBuilder> builder = entry->make();
    // The chart beside the sheet, as a picture: only for a report that has one.
    const std::optional<QString> chartPath = option(args, QStringLiteral("--chart"));
    // The chart's file name is checked before the report is built, so a wrong ending costs no
    // inquiry and leaves no sheet file behind.
    if (chartPath) {
        if (!builder->hasChart()) {
            err << "차트가 없는 보고서입니다: " << entry->id << Qt::endl;
            return 2;
        }
        if (QFileInfo(*chartPath).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0) {
            err << "--chart 는 .png 파일이어야 합니다: " << *chartPath << Qt::endl;
            return 2;
        }
    }
    // A store that does not exist has no report: an empty sheet would read as "no sales".
    QString storeError;
    const std::optional<QString> name = storeName(session, store, &storeError);
    if (!name) {
        if (storeError.isEmpty())
            err << "매장이 없습니다: " << store << " (공통거래처마스터에 매장코드가 없습니다)" << Qt::endl;
        else
            err << "매장을 읽지 못했습니다: " << storeError.simplified() << Qt::endl;
        return 1;
    }
    SheetModel sheet;
    builder->setupTemplate(sheet);
    // `trace` keeps its null default on this path; a builder that keeps its statement text has to
    // allow for that.
    ReportParams params;
    params.storeCode = store;
    params.date = *date;
    // A report's own selectors: --option NAME=VALUE, as often as needed.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != QLatin1String("--option"))
            continue;
        const QString pair = args[i + 1];
        // The split is at the first `=`, so the value may contain more of them: "A=B=C" gives name
        // "A" and value "B=C". Zero is refused along with -1 because the name would be empty. A
        // repeated name keeps its last value.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            err << "--option 은 이름=값 으로 주세요: " << pair << Qt::endl;
            return 2;
        }
        params.options.insert(pair.left(eq), pair.mid(eq + 1));
    }
    // Selector items: --choose ITEM, once per selector.
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--choose"))
            params.choices << args[i + 1];
    const ReportOutcome outcome = builder->build(session, params, sheet);
    if (outcome.status == ReportOutcome::Status::Failed) {
        err << "보고서를 만들지 못했습니다: " << outcome.error.simplified() << Qt::endl;
        return 1;
    }
    // An empty result ends here, before the access record and before any file is created.
    if (outcome.status == ReportOutcome::Status::NoData) {
        err << kNoDataMessage << Qt::endl;
        return 3;
    }
    SheetDocumentInfo info{QString::fromUtf8(entry->title), ReportSubtitle(store, *name, *date),
                           QString::fromLatin1(entry->id)};
    if (builder->hasChart())
        info.chart = builder->chart();
    QString error;
    // A file of customers' personal data is written once its export is on record.
    if (const ShownCustomers shown = builder->shownCustomers(); shown.count > 0) {
        CustomerAccess row = NewCustomerAccess(store, kAccessExported);
        row.report = QString::fromLatin1(entry->id);
        row.customerCode = shown.customerCode;
        row.customers = shown.count;
        // The record has to come before ExportSheet: if it cannot be written, no file appears. If
        // the export fails afterwards, nothing here takes the record back.
        if (!InsertCustomerAccess(session, {row}, &error)) {
            err << "고객 개인정보 내보내기 기록을 남기지 못해 파일을 쓰지 않았습니다: " << error.simplified()
                << Qt::endl;
            return 1;
        }
    }
    if (!ExportSheet(sheet, path, info, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    // info.chart is filled whenever chartPath is set, since a report without a chart was refused
    // above. The sheet is already written at this point and stays if the picture fails.
    if (chartPath && !SaveChartPng(info.chart, *chartPath, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    out << "보고서를 썼습니다: " << path << Qt::endl;
    return 0;
}

} // namespace pos::reports
