/*
 * Sets up a customer purchase ranking over a period and leads from a ranked row to that customer's
 * ledger. The constructor adds the end date and the ranking buttons to the bar inherited from
 * ReportForm, and params() turns their state into the report's parameters. openLedger() reads the
 * clicked row back from the sheet and hands the same period to a new ledger window.
 */
#include "reports/TPOS2060RFORM.h"

#include "reports/CustomerReports.h"
#include "reports/SheetView.h"
#include "reports/TPOS2070RFORM.h"

#include "app/AppServices.h"
#include "app/Widgets.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

TPOS2060RFORM::TPOS2060RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2060R"), QStringLiteral("고객별 구매 현황 [ POS2060R ]"),
                              QStringLiteral("구매기간"), ReportDateKind::Day, false,
                              QStringLiteral("고객을 두 번 누르면 고객 구매 원장을 봅니다.")},
                 std::make_unique<CustomerPurchasesReport>(), parent)
{
    auto* tilde = new QLabel(QStringLiteral("~"), this);
    m_to = new DateEdit(this);
    m_to->setObjectName(QStringLiteral("toDateBox"));
    m_to->setFixedWidth(100);
    m_to->setAccessibleName(QStringLiteral("구매기간 까지"));
    m_to->setValue(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    auto* toCalendar = new CalendarButton(m_to, this);
    toCalendar->setObjectName(QStringLiteral("toCalendarButton"));
    dateBox()->setAccessibleName(QStringLiteral("구매기간"));
    selectorBar()->addWidget(tilde);
    selectorBar()->addWidget(m_to);
    selectorBar()->addWidget(toCalendar);
    selectorBar()->addSpacing(12);
    for (const QString& item : CustomerPurchasesReport::rankChoices()) {
        auto* r = new QRadioButton(item, this);
        r->setObjectName(QStringLiteral("rank") + item);
        // The buttons share a parent, so Qt keeps them mutually exclusive; checking one here gives
        // params() a ranking from the start.
        r->setChecked(item == QStringLiteral("구매금액"));
        selectorBar()->addWidget(r);
        m_ranks << r;
    }
    setTabOrder(calendarButton(), m_to);
    setTabOrder(m_to, toCalendar);

    connect(dateBox(), &DateEdit::enterPressed, this, [this] { m_to->setFocus(Qt::TabFocusReason); });
    connect(m_to, &DateEdit::enterPressed, this, [this] { inquire(); });
    connect(sheetView(), &SheetView::cellDoubleClicked, this, [this](int row, int) { openLedger(row); });
}

ReportParams TPOS2060RFORM::params() const
{
    ReportParams p = ReportForm::params();
    // Replaces the base form's date, so the one field carries both ends of the period.
    p.date = CustomerPeriod{dateBox()->value(), m_to->value()}.joined();
    for (const QRadioButton* r : m_ranks)
        if (r->isChecked())
            p.choices << r->text();
    return p;
}

QWidget* TPOS2060RFORM::openLedger(int row)
{
    const QString code = sheet().text(row, 1);
    // Double-clicks on headings, below the last row or on rows without a customer code open
    // nothing.
    if (row < kFirstCustomerRow || row > sheet().maxRow() || code.isEmpty())
        return nullptr;
    auto* ledger = new TPOS2070RFORM(services());
    // Customer and period go in before inquire(), because the ledger's params() reads them from
    // its boxes.
    ledger->setCustomer(code, sheet().text(row, 2));
    ledger->setPeriod(dateBox()->value(), m_to->value());
    ledger->inquire();
    ledger->setWindowModality(Qt::ApplicationModal);
    ledger->show();
    return ledger;
}

} // namespace pos::reports
