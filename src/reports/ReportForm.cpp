/*
 * Puts a report on screen: a bar with the date box and commands, the sheet, and a chart beside it
 * for builders that have one. An inquiry passes the date and signed-on store to the builder, which
 * fills the one sheet that the view shows, prints and exports. The template is laid out before the
 * view is created, and the view is destroyed before the sheet. Showing, printing and exporting
 * customers' personal data all go through the same recording step, and a refusal there stops the
 * action.
 */
#include "reports/ReportForm.h"

#include "reports/ReportChartView.h"
#include "reports/SheetView.h"

#include "app/AppServices.h"
#include "app/CustomerAccess.h"
#include "app/Widgets.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

namespace {

// The chart's width beside the sheet when the screen has room for it.
constexpr int kChartWidth = 520;

QPushButton* commandButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // The captions carry leading blanks ("  조회"); a screen reader gets the bare word "조회".
    b->setAccessibleName(caption.trimmed());
    b->setAutoDefault(false);
    b->setMinimumWidth(76);
    return b;
}

} // namespace

// Builds the line under a report's title, for this screen and for the command line alike. The
// store's name is added when there is one.
QString ReportSubtitle(const QString& storeCode, const QString& storeName, const QString& date)
{
    // Puts slashes into the digits by length: "20240105" becomes "2024/01/05" and "202401" becomes
    // "2024/01". Text shorter than six characters is returned as it is, so the cuts below stay
    // inside the string.
    auto shown = [](const QString& d) {
        if (d.size() < 6)
            return d;
        return d.left(4) + QLatin1Char('/') + d.mid(4, 2) + (d.size() >= 8 ? "/" + d.mid(6, 2) : "");
    };
    QString store = storeCode;
    if (!storeName.isEmpty())
        store += QLatin1Char(' ') + storeName;
    QString line = QStringLiteral("매장: %1").arg(store);
    // As the screen shows it: a period from and to, one day or month, or
    // nothing for a report without a date.
    const QStringList period = date.split(QLatin1Char('~'));
    // "20240101~20240131" splits in two and reads "기간: 2024/01/01 ~ 2024/01/31". A single day or
    // month leaves one part and takes the other branch.
    if (period.size() == 2)
        line += QStringLiteral("   기간: %1 ~ %2").arg(shown(period[0]), shown(period[1]));
    else if (!date.isEmpty())
        line += QStringLiteral("   일자: %1").arg(shown(date));
    return line;
}

// `screen` and `builder` are moved into the members, so the body has to read m_screen and
// m_builder. The services are held by reference and must outlive the form.
ReportForm::ReportForm(AppServices& services, ReportScreen screen, std::unique_ptr<ReportBuilder> builder,
                       QWidget* parent)
    : QWidget(parent), m_services(services), m_screen(std::move(screen)), m_builder(std::move(builder))
{
    // An ID of "POS2100R" gives "TPOS2100RFORM", the same pattern as the screens' class names.
    setObjectName(QStringLiteral("T%1FORM").arg(m_screen.id));
    setWindowTitle(m_screen.title);
    // Closing the form also deletes it, so a pointer kept by whoever opened it is no longer valid
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 600);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("topBar"));
    top->setFrameShape(QFrame::Panel);
    top->setFrameShadow(QFrame::Raised);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(8, 4, 8, 4);
    auto* label = new QLabel(m_screen.dateLabel, top);
    label->setObjectName(QStringLiteral("dateLabel"));
    const bool month = m_screen.dateKind == ReportDateKind::Month;
    // Every kind except Month gets a day box, including a report without a date, whose box is
    // created all the same and hidden further down. params() can therefore read the box without a
    // null check.
    m_dateBox = new DateEdit(top, month ? DateEdit::Kind::Month : DateEdit::Kind::Day);
    m_dateBox->setObjectName(QStringLiteral("dateBox"));
    m_dateBox->setFixedWidth(month ? 80 : 100);
    SetCaption(label, m_dateBox);
    m_calendar = new CalendarButton(m_dateBox, top);
    m_calendar->setObjectName(QStringLiteral("calendarButton"));
    m_selectors = new QHBoxLayout;
    m_inquire = commandButton(QStringLiteral("  조회"), "inquireButton", top);
    m_print = commandButton(QStringLiteral("  인쇄"), "printButton", top);
    m_save = commandButton(QStringLiteral("  저장"), "saveButton", top);
    m_close = commandButton(QStringLiteral("  종료"), "closeButton", top);
    // The chart button, the splitter and the chart view are created just for builders with a
    // chart. Code that uses them tests the pointers first.
    if (m_builder->hasChart()) {
        m_chartButton = commandButton(QStringLiteral("  차트"), "chartButton", top);
        m_chartButton->setCheckable(true);
        m_chartButton->setChecked(true);
        m_chartButton->setToolTip(QStringLiteral("차트를 보이거나 숨깁니다"));
    }
    m_print->setToolTip(QStringLiteral("미리 보고 인쇄합니다"));
    m_save->setToolTip(QStringLiteral("PDF, 엑셀(XLSX), CSV 파일로 저장합니다"));
    bar->addWidget(label);
    bar->addWidget(m_dateBox);
    bar->addWidget(m_calendar);
    bar->addSpacing(12);
    bar->addLayout(m_selectors);
    bar->addStretch(1);
    bar->addWidget(m_inquire);
    if (m_chartButton)
        bar->addWidget(m_chartButton);
    bar->addWidget(m_print);
    bar->addWidget(m_save);
    bar->addWidget(m_close);

    // The template brings the column widths, so it has to be in place before fullWidth() is asked
    // of the view below.
    m_builder->setupTemplate(m_sheet);
    m_view = new SheetView(m_sheet, this);
    m_status = new QLabel(m_screen.statusText, this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setVisible(!m_screen.statusText.isEmpty());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    if (m_chartButton) {
        // The chart stands beside the sheet; the clerk may move the divider or hide it.
        m_split = new QSplitter(Qt::Horizontal, this);
        m_split->setObjectName(QStringLiteral("sheetAndChart"));
        // Dragging the divider cannot squeeze the sheet or the chart away; the chart is hidden
        // with its button.
        m_split->setChildrenCollapsible(false);
        m_view->setParent(m_split);
        m_split->addWidget(m_view);
        m_chart = new ReportChartView(m_split);
        m_split->addWidget(m_chart);
        // The sheet keeps the width that shows all its columns; the chart takes
        // what is left and any room the window gains.
        m_split->setStretchFactor(0, 0);
        m_split->setStretchFactor(1, 1);
        layout->addWidget(m_split, 1);
        connect(m_chartButton, &QPushButton::toggled, m_chart, &QWidget::setVisible);
        // The window opens wide enough for the whole sheet plus the chart, within the screen. A
        // sheet of 700 asks for 1220; with 1024 pixels available it gets 1008. The width does not
        // go below 820, even on a narrower screen.
        const int sheetWidth = m_view->fullWidth();
        int width = sheetWidth + kChartWidth;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            width = std::min(width, screen->availableGeometry().width() - 16);
        resize(std::max(width, 820), 620);
        fitSplit();
    } else {
        layout->addWidget(m_view, 1);
    }
    layout->addWidget(m_status);
    m_wait = new WaitPanel(this);

    if (m_screen.dateKind == ReportDateKind::None) {
        // A report without a date box: its screen hands the date over itself, if any.
        label->hide();
        m_dateBox->hide();
        m_calendar->hide();
    } else {
        // The screen opens on today, or on the current month, but runs no inquiry by itself.
        m_dateBox->setValue(
            QDate::currentDate().toString(month ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd")));
    }
    connect(m_dateBox, &DateEdit::enterPressed, this, [this] {
        if (m_screen.enterRunsInquiry)
            inquire();
    });
    connect(m_inquire, &QPushButton::clicked, this, [this] { inquire(); });
    connect(m_print, &QPushButton::clicked, this, &ReportForm::print);
    connect(m_save, &QPushButton::clicked, this, &ReportForm::save);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

// Gives the sheet its full width as long as the chart keeps its minimum of 240. With 1200 in total
// and a sheet of 700, the chart gets 500; with 820 the sheet is cut to 580 and the chart stays at
// 240.
void ReportForm::fitSplit()
{
    if (!m_split)
        return;
    // Before the first layout the splitter has no real width yet, so the form's own width stands
    // in for it.
    const int total = m_split->width() > 100 ? m_split->width() : width();
    const int sheet = std::min(m_view->fullWidth(), std::max(total - m_chart->minimumWidth(), 0));
    m_split->setSizes({sheet, std::max(total - sheet, m_chart->minimumWidth())});
}

void ReportForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitSplit();
}

ReportForm::~ReportForm()
{
    // The view reads the sheet, which is a member and goes before the widget's
    // children do: take the view down first.
    delete m_view;
    m_view = nullptr;
}

// The store comes from the signed-on context, not from anything typed on the screen. Options and
// choices are left empty here, which means the builder's defaults for the selectors.
ReportParams ReportForm::params() const
{
    ReportParams p;
    p.storeCode = m_services.context.StoreCode;
    p.date = m_dateBox->value();
    p.trace = &m_services.trace;
    return p;
}

// Logs what the last build shows, under the given action. Returns true without a record when no
// customers are shown. On false, *error holds text ready for the user and the caller must not go
// on.
bool ReportForm::recordPersonalData(const QString& action, QString* error) const
{
    const ShownCustomers shown = m_builder->shownCustomers();
    if (shown.count == 0)
        return true;
    QString reason;
    if (RecordCustomerAccess(m_services, action, m_screen.id, shown.customerCode, shown.count, &reason))
        return true;
    *error = CustomerAccessRefusedText(reason);
    return false;
}

// Builds the sheet, records the showing of personal data, then refreshes the view. The order
// matters: the builder has already put names into the sheet when the record is attempted, but the
// table has not been refreshed with them.
ReportOutcome ReportForm::inquire()
{
    m_wait->start();
    ReportOutcome outcome = m_builder->build(m_services.session, params(), m_sheet);
    m_wait->stop();
    // Customers' personal data is shown only once the showing is on record.
    QString refused;
    // ok() is tested first, so a failed or empty inquiry leaves no record. A report on one
    // customer is logged as shown, a list as listed.
    if (outcome.ok() &&
        !recordPersonalData(m_builder->shownCustomers().customerCode.isEmpty() ? kAccessListed : kAccessShown,
                            &refused)) {
        // The record was refused, so the values are wiped and the sheet cut to one row before the
        // refresh; refreshing first would put the names on the screen.
        m_sheet.clearRange(1, 1, m_sheet.maxRow(), m_sheet.maxCol(), SheetModel::ClearMode::Values);
        m_sheet.setMaxRow(1);
        m_view->table()->refresh();
        m_services.messages.error(refused, QStringLiteral("오류"));
        outcome = ReportOutcome::failed(refused);
        // This early way out also calls afterInquiry, with the outcome turned into Failed, so that
        // step runs once per inquiry however it ends.
        afterInquiry(outcome);
        return outcome;
    }
    m_view->table()->refresh();
    // The notice that the sheet holds personal data reads across the sheet.
    m_view->clearSpans();
    // noticeRow counts from 1 and 0 means no notice, while the view counts from 0: notice row 3 on
    // a sheet of 8 columns spans row 2 from column 0 across 8.
    if (const int notice = m_builder->shownCustomers().noticeRow; outcome.ok() && notice > 0)
        m_view->setSpan(notice - 1, 0, 1, std::max(1, m_sheet.maxCol()));
    if (m_chart) {
        // Done for an empty result too: the builder then describes an empty chart, which replaces
        // the bars of the previous inquiry.
        m_chart->showChart(m_builder->chart());
        fitSplit();
    }
    // The sheet and chart are already up to date when a message is raised; a filled report raises
    // none.
    switch (outcome.status) {
    case ReportOutcome::Status::Filled:
        break;
    case ReportOutcome::Status::NoData:
        m_services.messages.error(kNoDataMessage, QStringLiteral("오류"));
        break;
    case ReportOutcome::Status::Failed:
        m_services.messages.error(QStringLiteral("조회 중 데이터베이스 오류가 발생했습니다.\n") +
                                      outcome.error,
                                  QStringLiteral("오류"));
        break;
    }
    afterInquiry(outcome);
    return outcome;
}

SheetDocumentInfo ReportForm::documentInfo() const
{
    // The chart is taken from the view, as the last inquiry left it. When it is hidden or there is
    // none, info.chart keeps its default.
    SheetDocumentInfo info{
        m_screen.title,
        ReportSubtitle(m_services.context.StoreCode, m_services.context.StoreName, params().date),
        m_screen.id};
    // The chart prints when it is shown.
    if (m_chart && m_chartButton->isChecked())
        info.chart = m_chart->shown();
    return info;
}

bool ReportForm::exportTo(const QString& path, QString* error) const
{
    // The record comes first and `&&` stops at a refusal, so no file is written without one.
    // Whichever half fails leaves its reason in *error.
    return recordPersonalData(kAccessExported, error) && m_view->exportTo(path, documentInfo(), error);
}

void ReportForm::print()
{
    QString refused;
    // Recorded before the preview opens, because the preview already shows the data. A preview
    // closed without printing therefore still counts as printed.
    if (!recordPersonalData(kAccessPrinted, &refused)) {
        m_services.messages.error(refused, QStringLiteral("오류"));
        return;
    }
    m_view->printWithPreview(documentInfo());
}

void ReportForm::save()
{
    const QString xlsx = QStringLiteral("엑셀 파일 (*.xlsx)");
    const QString pdf = QStringLiteral("PDF 파일 (*.pdf)");
    const QString csv = QStringLiteral("CSV 파일 (*.csv)");
    QString filter = xlsx;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("저장"), QStringLiteral("%1_%2.xlsx").arg(m_screen.id, m_dateBox->value()),
        QStringList{xlsx, pdf, csv}.join(QStringLiteral(";;")), &filter);
    // Cancelling the dialog ends here, with nothing written and nothing recorded.
    if (path.isEmpty())
        return;
    // A typed ending that can be exported wins over the chosen filter. Otherwise the filter's
    // ending is appended: "sales" under the PDF filter becomes "sales.pdf", and an unmatched
    // filter falls back to .xlsx.
    if (!IsSheetExportPath(path))
        path += filter == pdf   ? QStringLiteral(".pdf")
                : filter == csv ? QStringLiteral(".csv")
                                : QStringLiteral(".xlsx");
    QString error;
    if (!exportTo(path, &error))
        m_services.messages.error(error, QStringLiteral("오류"));
}

} // namespace pos::reports
