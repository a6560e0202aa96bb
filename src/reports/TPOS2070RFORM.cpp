/*
 * Shows the purchase ledger of one customer, found by code or by name, for a period. Enter in
 * either customer box reaches lookUp() through the event filter; a single match fills both boxes,
 * while several fill a pop-up list from which take() copies the chosen row. m_found holds the last
 * search result, and its order must match the list's rows. Another form can skip the search by
 * calling setCustomer() and setPeriod() before running the inquiry, since params() reads whatever
 * the boxes hold.
 */
#include "reports/TPOS2070RFORM.h"

#include "app/AppServices.h"
#include "app/CustomerAccess.h"
#include "app/KoreanFormats.h"
#include "app/Widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

TPOS2070RFORM::TPOS2070RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2070R"), QStringLiteral("고객 구매 원장 [ POS2070R ]"),
                              QStringLiteral("구매기간"), ReportDateKind::Day, false, QString()},
                 std::make_unique<CustomerLedgerReport>(), parent)
{
    // The customer boxes come first in the top bar.
    auto* bar = qobject_cast<QHBoxLayout*>(dateBox()->parentWidget()->layout());
    auto* codeLabel = new QLabel(QStringLiteral("고객코드"), this);
    m_code = new UpperLineEdit(this);
    m_code->setObjectName(QStringLiteral("customerCode"));
    m_code->setMaxLength(10);
    m_code->setFixedWidth(100);
    SetCaption(codeLabel, m_code);
    auto* nameLabel = new QLabel(QStringLiteral("고객성명"), this);
    m_name = new UpperLineEdit(this);
    m_name->setObjectName(QStringLiteral("customerName"));
    m_name->setMaxLength(20);
    m_name->setFixedWidth(90);
    SetCaption(nameLabel, m_name);
    // Positions 0 to 3 push the inherited date widgets to the right; the spacing at 4 then
    // separates them from the customer boxes.
    bar->insertWidget(0, codeLabel);
    bar->insertWidget(1, m_code);
    bar->insertWidget(2, nameLabel);
    bar->insertWidget(3, m_name);
    bar->insertSpacing(4, 12);

    auto* tilde = new QLabel(QStringLiteral("~"), this);
    m_to = new DateEdit(this);
    m_to->setObjectName(QStringLiteral("toDateBox"));
    m_to->setFixedWidth(100);
    m_to->setAccessibleName(QStringLiteral("구매기간 까지"));
    auto* toCalendar = new CalendarButton(m_to, this);
    toCalendar->setObjectName(QStringLiteral("toCalendarButton"));
    dateBox()->setAccessibleName(QStringLiteral("구매기간"));
    selectorBar()->addWidget(tilde);
    selectorBar()->addWidget(m_to);
    selectorBar()->addWidget(toCalendar);
    // The period starts empty.
    dateBox()->clear();

    // lookUp() moves on with focusNextPrevChild(), so this order also decides where Enter leads:
    // from code to name, and from name to the start date.
    setTabOrder(m_code, m_name);
    setTabOrder(m_name, dateBox());
    setTabOrder(dateBox(), calendarButton());
    setTabOrder(calendarButton(), m_to);
    setTabOrder(m_to, toCalendar);

    m_lookup = new QTableWidget(this);
    m_lookup->setObjectName(QStringLiteral("customerLookup"));
    m_lookup->setAccessibleName(QStringLiteral("고객 선택"));
    m_lookup->setColumnCount(4);
    m_lookup->setHorizontalHeaderLabels({"고객번호", "고객명", "생년월일", "자택전화"});
    m_lookup->verticalHeader()->hide();
    m_lookup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lookup->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lookup->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list belongs to no layout; it floats at a fixed place over the form and stays hidden
    // until a search finds several customers.
    m_lookup->setGeometry(8, 40, 420, 200);
    m_lookup->hide();

    connect(m_lookup, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { take(row); });
    connect(dateBox(), &DateEdit::enterPressed, this, [this] { m_to->setFocus(Qt::TabFocusReason); });
    connect(m_to, &DateEdit::enterPressed, this, [this] { inquire(); });
    for (QWidget* w :
         {static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_lookup)})
        w->installEventFilter(this);
    m_code->setFocus();
}

void TPOS2070RFORM::setCustomer(const QString& code, const QString& name)
{
    m_code->setText(code);
    m_name->setText(name);
}

void TPOS2070RFORM::setPeriod(const QString& from, const QString& to)
{
    dateBox()->setValue(from);
    m_to->setValue(to);
}

ReportParams TPOS2070RFORM::params() const
{
    ReportParams p = ReportForm::params();
    p.date = CustomerPeriod{dateBox()->value(), m_to->value()}.joined();
    // Both boxes are passed on as typed apart from outer blanks, so a customer need not have been
    // looked up first.
    p.options.insert(QStringLiteral("고객코드"), m_code->text().trimmed());
    p.options.insert(QStringLiteral("고객성명"), m_name->text().trimmed());
    return p;
}

void TPOS2070RFORM::lookUp(bool byName)
{
    QLineEdit* box = byName ? m_name : m_code;
    // Enter in an empty code box just moves on to the name box. An empty name is not skipped and
    // does go to the search.
    if (!byName && box->text().trimmed().isEmpty()) {
        focusNextPrevChild(true);
        return;
    }
    QString error;
    if (!FindLedgerCustomers(services().session, services().context.StoreCode, byName, box->text().trimmed(),
                             &m_found, &error)) {
        services().messages.error(error, QStringLiteral("오류"));
        return;
    }
    if (m_found.isEmpty()) {
        services().messages.warning(QStringLiteral(" 고객정보가 없습니다... "),
                                    QStringLiteral("정보가 없습니다"));
        return;
    }
    // One match needs no choice and falls through to the code below; with two or more the boxes
    // stay unchanged until take() runs.
    if (m_found.size() > 1) {
        // The list shows names, birth dates and numbers: it is on record first.
        if (!RecordCustomerAccess(services(), kAccessListed, screen().id, QString(),
                                  static_cast<int>(m_found.size()), &error)) {
            // Emptying the result leaves take() no valid row, so a customer whose listing was not
            // recorded cannot be picked.
            m_found.clear();
            services().messages.error(CustomerAccessRefusedText(error), QStringLiteral("오류"));
            return;
        }
        m_lookup->setRowCount(static_cast<int>(m_found.size()));
        for (int r = 0; r < m_found.size(); ++r) {
            const LedgerCustomer& c = m_found[r];
            // The cells follow the header order, and table row r shows m_found[r], which take()
            // relies on; sorting the table would break that link. The phone number is masked
            // before it reaches the cell.
            const QString cells[] = {c.code, c.name, c.birthDate, MaskPhoneNumber(c.homePhone)};
            for (int col = 0; col < 4; ++col)
                m_lookup->setItem(r, col, new QTableWidgetItem(cells[col]));
        }
        m_lookup->show();
        m_lookup->raise();
        // With the first row current and the focus in the list, Enter takes that customer at once.
        m_lookup->setCurrentCell(0, 0);
        m_lookup->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_code->setText(m_found.first().code);
    m_name->setText(m_found.first().name);
    // Focus returns to the searched box first, so that the step forward starts from there.
    box->setFocus(Qt::OtherFocusReason);
    focusNextPrevChild(true);
}

void TPOS2070RFORM::take(int row)
{
    // currentRow() is -1 when no row is current, so Enter may arrive here without a valid index.
    if (row < 0 || row >= m_found.size())
        return;
    m_code->setText(m_found[row].code);
    m_name->setText(m_found[row].name);
    m_lookup->hide();
    m_code->setFocus(Qt::OtherFocusReason);
}

bool TPOS2070RFORM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_lookup)
                take(m_lookup->currentRow());
            else
                lookUp(watched == m_name);
            // Returning true consumes the key, so neither the box nor the list handles Enter a
            // second time.
            return true;
        }
        if (watched == m_lookup && key == Qt::Key_Escape) {
            m_lookup->hide();
            m_code->setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_lookup) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        // The list closes when focus moves elsewhere in the form, for example by a click in a date
        // box, but stays open when the user switches windows or a popup menu takes the focus.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
            m_lookup->hide();
    }
    return ReportForm::eventFilter(watched, event);
}

} // namespace pos::reports
