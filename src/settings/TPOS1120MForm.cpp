/*
 * Edits a store's discount periods: the boxes hold one period and the grid lists them all. Enter
 * in the start date runs lookUp, which fills the other boxes from the stored period or prepares
 * them for a new one; takeRow fills them from the grid instead. Registering and deleting go
 * through m_periods, and only when it answers Done are the boxes cleared and the grid read again.
 * The start date together with the session's store code identifies the period in both lookUp and
 * deletePeriod. The remaining Enter keys follow m_enterOrder by way of the event filter.
 */
#include "settings/TPOS1120MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pos::app;

namespace pos::settings {

namespace {

// Makes "20240131" into "2024/01/31" for the grid. Text that is not eight characters long, an
// empty date included, is returned as it is. takeRow undoes this by removing the slashes.
QString slashedDate(const QString& digits)
{
    if (digits.size() != 8)
        return digits;
    return digits.left(4) + QLatin1Char('/') + digits.mid(4, 2) + QLatin1Char('/') + digits.mid(6, 2);
}

// Checks the type first because only key events may be cast to QKeyEvent; accepts both the main
// Enter key and the one on the number pad.
bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TPOS1120MForm::TPOS1120MForm(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_periods(services.session, services.messages)
{
    setObjectName(QStringLiteral("TPOS1120MForm"));
    setWindowTitle(QStringLiteral("할인 정보 등록 [ POS1120M ]"));
    // Closing deletes the form, so it has to be created with new and not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    m_start = new DateEdit(this);
    m_start->setObjectName(QStringLiteral("startDate"));
    m_start->setFixedWidth(100);
    m_start->setCheckOnLeave(&m_services.messages);
    m_startCalendar = new CalendarButton(m_start, this);
    m_startCalendar->setObjectName(QStringLiteral("startCalendar"));
    m_end = new DateEdit(this);
    m_end->setObjectName(QStringLiteral("endDate"));
    m_end->setFixedWidth(100);
    m_end->setCheckOnLeave(&m_services.messages);
    m_endCalendar = new CalendarButton(m_end, this);
    m_endCalendar->setObjectName(QStringLiteral("endCalendar"));
    m_name = new UpperLineEdit(this);
    m_name->setObjectName(QStringLiteral("discountName"));
    m_name->setMaxLength(60);
    m_rate = new UpperLineEdit(this);
    m_rate->setObjectName(QStringLiteral("discountRate"));
    m_rate->setMaxLength(3);
    m_rate->setFixedWidth(60);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("commissionKind"));
    // The clerk may type a kind instead of choosing one. NoInsert keeps Enter from adding the
    // typed text to the list as a new entry.
    m_kind->setEditable(true);
    m_kind->setInsertPolicy(QComboBox::NoInsert);
    m_kind->addItems(CommissionKinds());
    m_kind->setFixedWidth(120);
    m_commissionRate = new UpperLineEdit(this);
    m_commissionRate->setObjectName(QStringLiteral("commissionRate"));
    m_commissionRate->setMaxLength(3);
    m_commissionRate->setFixedWidth(60);
    m_commissionRate->setText(QStringLiteral("0"));

    m_register = new QPushButton(QStringLiteral("등록"), this);
    m_register->setObjectName(QStringLiteral("registerButton"));
    m_delete = new QPushButton(QStringLiteral("삭제"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_close = new QPushButton(QStringLiteral("  종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAccessibleName(QStringLiteral("종료"));
    // A click does not first run the date check of the box the clerk was in.
    for (QPushButton* b : {m_register, m_delete, m_close})
        b->setFocusPolicy(Qt::TabFocus);

    auto caption = [this](const QString& text, QWidget* box) {
        auto* label = new QLabel(text, this);
        SetCaption(label, box);
        return label;
    };
    auto* boxes = new QGridLayout;
    auto dateCell = [](QWidget* box, QWidget* button) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(box);
        h->addWidget(button);
        h->addStretch(1);
        return h;
    };
    boxes->addWidget(caption(QStringLiteral("할인시작일"), m_start), 0, 0);
    boxes->addLayout(dateCell(m_start, m_startCalendar), 0, 1);
    boxes->addWidget(caption(QStringLiteral("할인종료일"), m_end), 0, 2);
    boxes->addLayout(dateCell(m_end, m_endCalendar), 0, 3);
    boxes->addWidget(caption(QStringLiteral("할  인  명"), m_name), 1, 0);
    boxes->addWidget(m_name, 1, 1, 1, 3);
    boxes->addWidget(caption(QStringLiteral("할  인  율"), m_rate), 2, 0);
    boxes->addWidget(m_rate, 2, 1);
    boxes->addWidget(caption(QStringLiteral("수수료구분"), m_kind), 3, 0);
    boxes->addWidget(m_kind, 3, 1);
    boxes->addWidget(caption(QStringLiteral("수수료  율"), m_commissionRate), 3, 2);
    boxes->addWidget(m_commissionRate, 3, 3);
    boxes->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_register);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_close);

    m_grid = new TXStrGrid(this);
    m_grid->setObjectName(QStringLiteral("periods"));
    m_grid->setAccessibleName(QStringLiteral("할인 기간 목록"));
    m_grid->setGridColCount(7);
    m_grid->setGridRowCount(1);
    m_grid->setHCol({"No.", "할인시작일", "할인종료일", "할인명", "할인율", "구분", "수수료율"});
    // The alignment calls take column numbers as strings, counted from 0: the two dates and the
    // kind are centred, the two rates are set to the right. They have to follow the header order
    // above.
    m_grid->setAlignCenterCols({"1", "2", "5"});
    m_grid->setAlignRightCols({"4", "6"});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {40, 90, 90, 180, 60, 50, 70};
    for (int c = 0; c < 7; ++c)
        m_grid->setGridColWidth(c, widths[c]);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(boxes);
    layout->addWidget(m_grid, 1);
    resize(640, 480);

    // The order in which Enter moves the focus. The start date is left out because its Enter runs
    // lookUp, which itself goes on to the end date. The register button is only a last stop: it
    // gets the focus but no event filter, so Enter there is not handled by this form.
    m_enterOrder = {m_end, m_name, m_rate, m_kind, m_commissionRate, m_register};
    for (QWidget* w :
         {static_cast<QWidget*>(m_end), static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_rate),
          static_cast<QWidget*>(m_kind), static_cast<QWidget*>(m_commissionRate)})
        w->installEventFilter(this);
    // In an editable combo box the inner line edit has the keyboard focus and gets the keys first,
    // so it needs the filter as well as the box.
    m_kind->lineEdit()->installEventFilter(this);

    connect(m_start, &DateEdit::enterPressed, this, &TPOS1120MForm::lookUp);
    connect(m_register, &QPushButton::clicked, this, &TPOS1120MForm::registerPeriod);
    connect(m_delete, &QPushButton::clicked, this, &TPOS1120MForm::deletePeriod);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // The signal counts data rows from 0; takeRow counts the header as row 0.
    connect(m_grid, &TXStrGrid::cellDoubleClicked, this, [this](int row, int) { takeRow(row + 1); });
    connect(m_grid, &TXStrGrid::gridKeyPressed, this, [this](QKeyEvent* event) {
        if (isEnter(event) && m_grid->gridRow() >= 1)
            takeRow(m_grid->gridRow());
    });

    reload();
    m_kind->setCurrentIndex(0);
    m_start->setFocus();
}

// The grid is cut back to its header before the query, so a failed read shows an empty list, not
// old periods. Two periods give a row count of 3, with the data in rows 1 and 2.
void TPOS1120MForm::reload()
{
    QList<DiscountPeriod> periods;
    ClearGridFrom(m_grid, 1, 0);
    m_grid->setGridRowCount(1);
    if (!m_periods.list(m_services.context.StoreCode, &periods))
        return;
    m_grid->setGridRowCount(static_cast<int>(periods.size()) + 1);
    int row = 1;
    for (const DiscountPeriod& p : std::as_const(periods)) {
        m_grid->setCell(row, 0, QString::number(row));
        m_grid->setCell(row, 1, slashedDate(p.start));
        m_grid->setCell(row, 2, slashedDate(p.end));
        m_grid->setCell(row, 3, p.name);
        m_grid->setCell(row, 4, QString::number(p.rate));
        m_grid->setCell(row, 5, p.commissionKind);
        m_grid->setCell(row, 6, QString::number(p.commissionRate));
        ++row;
    }
}

// Leaves no commission kind chosen, unlike the opening state and a lookUp that finds nothing,
// which both choose the first one.
void TPOS1120MForm::clearBoxes()
{
    m_start->clear();
    m_end->clear();
    m_name->clear();
    m_rate->clear();
    m_commissionRate->setText(QStringLiteral("0"));
    m_kind->setCurrentIndex(-1);
}

// Finds the period by its start date. If there is none, the other boxes are emptied and the first
// commission kind is chosen, so details left from another period are not registered under this
// date. Either way the focus goes to the end date.
void TPOS1120MForm::lookUp()
{
    DiscountPeriod p;
    if (m_periods.find(m_services.context.StoreCode, m_start->value(), &p)) {
        m_end->setValue(p.end);
        m_name->setText(p.name);
        m_rate->setText(QString::number(p.rate));
        m_commissionRate->setText(QString::number(p.commissionRate));
        // A stored code that the list does not have leaves no kind chosen, so the previous
        // period's kind does not stay in the box.
        if (!SelectComboByCode(m_kind, p.commissionKind))
            m_kind->setCurrentIndex(-1);
    } else {
        m_end->clear();
        m_name->clear();
        m_rate->clear();
        m_commissionRate->clear();
        m_kind->setCurrentIndex(0);
    }
    m_end->setFocus();
}

// Ignores the header, rows outside the grid and rows without a start date. The boxes are filled
// from the displayed texts, without a query.
void TPOS1120MForm::takeRow(int row)
{
    if (row < 1 || row >= m_grid->gridRowCount() || m_grid->cell(row, 1).isEmpty())
        return;
    // remove() changes the string it is called on, so it works on a copy: "2024/01/31" goes into
    // the box as "20240131".
    m_start->setValue(QString(m_grid->cell(row, 1)).remove(QLatin1Char('/')));
    m_end->setValue(QString(m_grid->cell(row, 2)).remove(QLatin1Char('/')));
    m_name->setText(m_grid->cell(row, 3));
    m_rate->setText(m_grid->cell(row, 4));
    if (!SelectComboByCode(m_kind, m_grid->cell(row, 5)))
        m_kind->setCurrentIndex(-1);
    m_commissionRate->setText(m_grid->cell(row, 6));
    m_start->setFocus();
}

// Matches the typed text to a list entry first; the index read afterwards tells whether that
// worked, and below 0 the clerk is warned.
void TPOS1120MForm::chooseCommissionKind()
{
    SelectComboByText(m_kind);
    if (m_kind->currentIndex() < 0)
        m_services.messages.warning(QStringLiteral("수수료구분이 없습니다."), QStringLiteral("선택오류"));
}

// Hands the rates over as typed text and leaves the decision to m_periods. On any result but Done
// the boxes keep their contents, so the clerk can correct them and try again.
void TPOS1120MForm::registerPeriod()
{
    DiscountInput input;
    input.start = m_start->value();
    input.end = m_end->value();
    input.name = m_name->text();
    input.rate = m_rate->text();
    // Keeps the part before the first colon, so an entry "A:text" gives "A". Text typed without a
    // matching entry being selected is passed on as an empty kind.
    input.commissionKind =
        m_kind->currentIndex() >= 0 ? m_kind->currentText().section(QLatin1Char(':'), 0, 0) : QString();
    input.commissionRate = m_commissionRate->text();
    if (m_periods.registerPeriod(m_services.context.StoreCode, input) != DiscountPeriods::Result::Done)
        return;
    clearBoxes();
    reload();
    m_start->setFocus();
}

// Deletes the period whose start date is in the box, not the row selected in the grid; a row has
// to be taken into the boxes first. Answering no leaves everything as it was.
void TPOS1120MForm::deletePeriod()
{
    if (!m_services.messages.ask(QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"),
                                 QStringLiteral("삭제 여부")))
        return;
    if (m_periods.remove(m_services.context.StoreCode, m_start->value()) != DiscountPeriods::Result::Done)
        return;
    clearBoxes();
    reload();
    m_start->setFocus();
}

// Enter in a watched box moves to the next entry of m_enterOrder: the name is at index 1, so the
// rate at index 2 gets the focus. Other events take the normal way.
bool TPOS1120MForm::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        // A key from the combo's inner line edit counts as one from the combo, because only the
        // combo itself is in m_enterOrder.
        QWidget* w = watched == m_kind->lineEdit() ? m_kind : static_cast<QWidget*>(watched);
        if (w == m_kind)
            chooseCommissionKind();
        const int at = m_enterOrder.indexOf(w);
        if (at >= 0 && at + 1 < m_enterOrder.size())
            m_enterOrder[at + 1]->setFocus();
        // Consumes Enter for the boxes in the order, so the widget does not handle the same key a
        // second time.
        return at >= 0;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pos::settings
