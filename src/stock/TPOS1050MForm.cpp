/*
 * Runs the screen on which a store takes in transfers, with a grid of slips above and the lines of
 * the opened slip below. Enter in the month box or a click on a mode button runs refresh, which
 * fills m_slips. A double-click on a slip runs openSlip, which fills m_lines, and the register
 * button hands that list to the store. Each list and its grid are matched by position, grid row r
 * showing entry r - 1, so they are emptied and refilled together. After a receipt is registered or
 * taken back, the slips are read again from the store instead of being patched on screen.
 */
#include "stock/TPOS1050MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

const QString kAmount = QStringLiteral("#,##0");
const QString kPlain = QStringLiteral("0");

namespace SlipCol {
// Sender has to stay directly after the shown columns: the constructor gives widths to the columns
// before it and sets its own to 0, which hides the sending store's code.
enum : int
{
    No = 0,
    Date = 1,
    SenderName = 2,
    Number = 3,
    Quantity = 4,
    Supply = 5,
    Sale = 6,
    Done = 7,
    Sender = 8,
    Count = 9
};
}

namespace LineCol {
// Names just the line columns that code addresses directly. The others are filled by position in
// openSlip, whose list must therefore hold exactly Count cells, with the check mark at index 11
// and the hidden values at 12 to 17.
enum : int
{
    Check = 11,
    FirstHidden = 12,
    Count = 18
};
}

// An empty list still shows one line numbered 1, the same state the constructor sets up, so the
// number is written again after clearing.
void cutToOneLine(TXStrGrid* grid)
{
    ClearGridFrom(grid, 1, 0);
    grid->setCell(1, 0, QStringLiteral("1"));
}

} // namespace

TPOS1050MForm::TPOS1050MForm(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_store(services)
{
    setWindowTitle(QStringLiteral("R / T 반 입 등 록 [ POS1050M ]"));
    // The form destroys itself when closed, so it must be created with new, and a plain pointer to
    // it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);

    m_pending = new QRadioButton(QStringLiteral("반입등록"), this);
    m_pending->setObjectName(QStringLiteral("modePending"));
    m_received = new QRadioButton(QStringLiteral("등록된자료"), this);
    m_received->setObjectName(QStringLiteral("modeReceived"));
    // The group lets just one of the two buttons be checked, which is why mode() needs to look at
    // m_received alone.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_pending);
    modes->addButton(m_received);
    m_pending->setChecked(true);

    auto* monthLabel = new QLabel(QStringLiteral("반입일자"), this);
    m_month = new DateEdit(this);
    m_month->setObjectName(QStringLiteral("monthDate"));
    m_month->setFixedWidth(100);
    m_month->setCheckOnLeave(&m_services.messages);
    SetCaption(monthLabel, m_month);
    m_monthCalendar = new CalendarButton(m_month, this);
    m_monthCalendar->setObjectName(QStringLiteral("monthCalendar"));

    m_register = new QPushButton(QStringLiteral("등록"), this);
    m_register->setObjectName(QStringLiteral("registerButton"));
    m_delete = new QPushButton(QStringLiteral("삭제"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_close = new QPushButton(QStringLiteral("  종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));

    auto* header = new QHBoxLayout;
    header->addWidget(m_pending);
    header->addWidget(m_received);
    header->addSpacing(16);
    header->addWidget(monthLabel);
    header->addWidget(m_month);
    header->addWidget(m_monthCalendar);
    header->addStretch(1);
    header->addWidget(m_register);
    header->addWidget(m_delete);
    header->addWidget(m_close);

    m_slipGrid = new TXStrGrid(this);
    m_slipGrid->setObjectName(QStringLiteral("slips"));
    m_slipGrid->setAccessibleName(QStringLiteral("반출 전표 목록"));
    m_slipGrid->setGridColCount(SlipCol::Count);
    // Row counts include the heading row, so 2 means the headings and one line.
    m_slipGrid->setGridRowCount(2);
    m_slipGrid->setHCol(
        {"No.", "반출일자", "반출매장", "전표번호", "수량", "공급금액", "판매금액", "처리구분"});
    m_slipGrid->setAlignCenterCols({"1", "2", "3", "7"});
    m_slipGrid->setAlignRightCols({"4", "5", "6"});
    m_slipGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_slipGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_slipGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    const int slipWidths[] = {40, 90, 120, 70, 70, 100, 100, 70};
    // The loop stops before Sender, so slipWidths needs one entry for each shown column, here
    // eight for columns 0 to 7.
    for (int c = 0; c < SlipCol::Sender; ++c)
        m_slipGrid->setGridColWidth(c, slipWidths[c]);
    m_slipGrid->setGridColWidth(SlipCol::Sender, 0);
    m_slipGrid->setCell(1, 0, QStringLiteral("1"));

    auto* receiptLabel = new QLabel(QStringLiteral("반입일자"), this);
    m_receiptDate = new DateEdit(this);
    m_receiptDate->setObjectName(QStringLiteral("receiptDate"));
    m_receiptDate->setFixedWidth(100);
    SetCaption(receiptLabel, m_receiptDate);
    m_receiptCalendar = new CalendarButton(m_receiptDate, this);
    m_receiptCalendar->setObjectName(QStringLiteral("receiptCalendar"));
    auto* receiptRow = new QHBoxLayout;
    receiptRow->addWidget(receiptLabel);
    receiptRow->addWidget(m_receiptDate);
    receiptRow->addWidget(m_receiptCalendar);
    receiptRow->addStretch(1);

    m_lineGrid = new TXStrGrid(this);
    m_lineGrid->setObjectName(QStringLiteral("lines"));
    m_lineGrid->setAccessibleName(QStringLiteral("반입 내역"));
    m_lineGrid->setGridColCount(LineCol::Count);
    m_lineGrid->setGridRowCount(2);
    m_lineGrid->setHCol({"No.", "품번", "색상", "사이즈", "수량", "판매단가", "수수료", "공급단가",
                         "공급금액", "매장코드", "매장명", "확인"});
    m_lineGrid->setAlignCenterCols({"1", "2", "3", "9", "10", "11"});
    m_lineGrid->setAlignRightCols({"4", "5", "6", "7", "8"});
    m_lineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    const int lineWidths[] = {40, 100, 50, 60, 50, 80, 50, 80, 90, 70, 100, 40};
    for (int c = 0; c < LineCol::FirstHidden; ++c)
        m_lineGrid->setGridColWidth(c, lineWidths[c]);
    for (int c = LineCol::FirstHidden; c < LineCol::Count; ++c)
        m_lineGrid->setGridColWidth(c, 0);
    m_lineGrid->setCell(1, 0, QStringLiteral("1"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_slipGrid, 2);
    layout->addLayout(receiptRow);
    layout->addWidget(m_lineGrid, 3);

    connect(m_month, &DateEdit::enterPressed, this, &TPOS1050MForm::refresh);
    // The clicked signal comes from the clerk's click and not from setChecked, so building the
    // form loads nothing. It also fires on the button that is already checked, which makes a
    // second click reload the list.
    connect(m_pending, &QRadioButton::clicked, this, &TPOS1050MForm::refresh);
    connect(m_received, &QRadioButton::clicked, this, &TPOS1050MForm::refresh);
    // The signal counts rows from 0 without the headings, while the form's methods count from 1. A
    // double-click on the first slip arrives as 0, calls openSlip(1) and reads m_slips[0].
    connect(m_slipGrid, &TXStrGrid::cellDoubleClicked, this, [this](int row, int) { openSlip(row + 1); });
    connect(m_lineGrid, &TXStrGrid::cellDoubleClicked, this, [this](int row, int) { toggleCheck(row + 1); });
    connect(m_register, &QPushButton::clicked, this, &TPOS1050MForm::registerReceipt);
    connect(m_delete, &QPushButton::clicked, this, &TPOS1050MForm::cancelReceipt);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    m_month->setValue(m_services.context.WorkDate);
    m_receiptDate->setValue(m_services.context.WorkDate);
    m_month->setFocus();
}

ReceiptMode TPOS1050MForm::mode() const
{
    return m_received->isChecked() ? ReceiptMode::Received : ReceiptMode::Pending;
}

void TPOS1050MForm::readError(const QString& error)
{
    m_services.messages.error(error, QStringLiteral("오류"));
}

// Empties the list together with its grid, so that toggleCheck and registerReceipt cannot work on
// lines that are no longer shown.
void TPOS1050MForm::clearLines()
{
    m_lines.clear();
    cutToOneLine(m_lineGrid);
}

// Both lists and grids are emptied before the store is asked, so a failed read cannot leave slips
// of another month or mode on the screen. The opened lines go too, because they belong to a slip
// of the old list.
void TPOS1050MForm::refresh()
{
    m_slips.clear();
    cutToOneLine(m_slipGrid);
    clearLines();
    const ReceiptMode current = mode();
    // The date column changes meaning with the mode: sending date while slips are pending, receipt
    // date once they are received.
    m_slipGrid->setHCol({"No.", current == ReceiptMode::Pending ? "반출일자" : "반입일자", "반출매장",
                         "전표번호", "수량", "공급금액", "판매금액", "처리구분"});
    QString error;
    if (!m_store.listSlips(m_month->value(), current, &m_slips, &error)) {
        readError(error);
        return;
    }
    // One line stays even when nothing was found: no slips give 2 rows, three slips give 4.
    m_slipGrid->setGridRowCount(std::max<int>(1, static_cast<int>(m_slips.size())) + 1);
    for (int i = 0; i < m_slips.size(); ++i) {
        const IncomingSlip& s = m_slips[i];
        const int r = i + 1;
        m_slipGrid->setCell(r, SlipCol::No, QString::number(r));
        m_slipGrid->setCell(r, SlipCol::Date, s.date);
        m_slipGrid->setCell(r, SlipCol::SenderName, s.senderName);
        m_slipGrid->setCell(r, SlipCol::Number, s.number);
        m_slipGrid->setCell(r, SlipCol::Quantity, s.quantity.format(kPlain));
        m_slipGrid->setCell(r, SlipCol::Supply, s.supplyAmount.format(kPlain));
        m_slipGrid->setCell(r, SlipCol::Sale, s.saleAmount.format(kPlain));
        m_slipGrid->setCell(r, SlipCol::Done,
                            current == ReceiptMode::Received ? QStringLiteral("완료") : QString());
        m_slipGrid->setCell(r, SlipCol::Sender, s.sender);
    }
    m_slipGrid->setFocus(Qt::OtherFocusReason);
    // The cursor goes to row 1 even if the list is empty, so code that uses the cursor row must
    // check it against m_slips, as cancelReceipt does.
    m_slipGrid->setCurrent(1, SlipCol::Date);
}

// Clears the lower grid first, so a double-click on the blank line of an empty list just leaves it
// empty. The store is asked by date and sender without the slip number, so the result covers that
// store's lines of the day.
void TPOS1050MForm::openSlip(int row)
{
    clearLines();
    if (row < 1 || row > m_slips.size())
        return;
    const IncomingSlip& slip = m_slips[row - 1];
    QString error;
    if (!m_store.openSlip(slip.date, slip.sender, mode(), &m_lines, &error)) {
        readError(error);
        return;
    }
    // Replaces the date in the box with the slip's own as a proposal. The clerk may still change
    // it, since registerReceipt reads the box at the moment of the click.
    m_receiptDate->setValue(slip.date);
    m_lineGrid->setGridRowCount(std::max<int>(1, static_cast<int>(m_lines.size())) + 1);
    for (int i = 0; i < m_lines.size(); ++i) {
        const IncomingLine& l = m_lines[i];
        const int r = i + 1;
        // The order must match the headings and LineCol. Quantity appears twice: 1200 shows as
        // 1,200 in column 4 and is kept as 1200 in hidden column 16.
        const QStringList cells = {QString::number(r),
                                   l.style,
                                   l.colour,
                                   l.size,
                                   l.quantity.format(kAmount),
                                   l.price.format(kAmount),
                                   QStringLiteral("0"),
                                   l.supplyPrice.format(kAmount),
                                   l.supplyAmount.format(kAmount),
                                   l.sender,
                                   l.senderName,
                                   QString(),
                                   l.sizeGroup,
                                   l.sizePosition,
                                   l.sendNo,
                                   l.sendSeq,
                                   l.quantity.format(kPlain),
                                   l.date};
        for (int c = 0; c < cells.size(); ++c)
            m_lineGrid->setCell(r, c, cells[c]);
    }
    m_receiptDate->setFocus(Qt::OtherFocusReason);
}

// The mark is grid text only and is not stored in m_lines, so reopening the slip or refreshing
// removes it. The range check keeps the blank line of an empty grid from being marked.
void TPOS1050MForm::toggleCheck(int row)
{
    if (row < 1 || row > m_lines.size())
        return;
    const bool checked = m_lineGrid->cell(row, LineCol::Check) == QLatin1String("*");
    m_lineGrid->setCell(row, LineCol::Check, checked ? QString() : QStringLiteral("*"));
}

void TPOS1050MForm::registerReceipt()
{
    if (mode() != ReceiptMode::Pending)
        return;
    // Nothing opened, nothing to receive: the clerk is told rather than left guessing.
    if (m_lines.isEmpty()) {
        m_services.messages.warning(
            QStringLiteral("등록할 자료가 없습니다. 반입할 전표를 두 번 눌러 연 다음 등록하십시오."),
            QStringLiteral("등록 오류"));
        return;
    }
    // The store gets the list read by openSlip, not the grid's text. The refresh that follows
    // empties m_lines, so a second click meets the warning above instead of sending the same lines
    // again.
    m_store.registerReceipt(m_lines, m_receiptDate->value());
    // Whatever happened, the lists show what is stored now.
    refresh();
}

// Works on the slip under the grid cursor, whether or not it was opened. Apart from the clerk's
// refusal every path ends in refresh, including a pending mode or a cursor outside the list, where
// nothing is sent to the store.
void TPOS1050MForm::cancelReceipt()
{
    if (mode() == ReceiptMode::Received) {
        const int row = m_slipGrid->gridRow();
        if (row >= 1 && row <= m_slips.size()) {
            // A copy keeps the slip valid during the call even if m_slips were refilled meanwhile.
            const IncomingSlip slip = m_slips[row - 1];
            if (m_store.cancelReceipt(slip) == CommandOutcome::Cancelled)
                return; // the clerk said no: the lists stay as they are
        }
    }
    refresh();
}

} // namespace pos::stock
