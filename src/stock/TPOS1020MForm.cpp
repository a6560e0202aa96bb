/*
 * Lists a store's arrival slips and, for one chosen slip, its lines with their totals. The two
 * grids work as master and detail: search() fills the upper grid for the date box, and openSlip()
 * takes the date and number back out of a row of that grid to read the lines shown below. Both
 * methods read into a local list first, then clear their grid, and fill it only when the read
 * succeeded. The wait panel runs around that work and is stopped on both the failing and the
 * successful path.
 */
#include "stock/TPOS1020MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "stock/ArrivalInquiry.h"
#include "stock/GridEntry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

const QString kAmount = QStringLiteral("#,##0");

// A slip date as the list shows it: year, month and day with the date separator.
QString shownDate(const QString& ymd)
{
    if (ymd.size() != 8)
        return ymd;
    // 20240315 becomes 2024-03-15. Text that is not eight characters long has already gone back
    // unchanged, so an empty date stays empty.
    return ymd.left(4) + QLatin1Char('-') + ymd.mid(4, 2) + QLatin1Char('-') + ymd.mid(6, 2);
}

// Undoes shownDate(): 2024-03-15 gives back 20240315, the form in which openSlip() passes the date
// on. Text without digits gives an empty string.
QString digitsOf(const QString& text)
{
    QString d;
    for (const QChar c : text)
        if (c.isDigit())
            d += c;
    return d;
}

// Common setup of both grids, which select one whole row at a time. Columns count from 0 and
// rightCols names them as text, so "3" is the fourth heading.
TXStrGrid* makeListGrid(QWidget* parent, const QString& name, const QStringList& headers,
                        const QList<int>& widths, const QStringList& rightCols)
{
    auto* grid = new TXStrGrid(parent);
    grid->setObjectName(name);
    grid->setGridColCount(static_cast<int>(headers.size()));
    // The heading row is counted too, so 2 means the headings and one empty line.
    grid->setGridRowCount(2);
    grid->setHCol(headers);
    grid->setAlignRightCols(rightCols);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < widths.size(); ++c)
        grid->setGridColWidth(c, widths[c]);
    return grid;
}

} // namespace

TPOS1020MForm::TPOS1020MForm(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setWindowTitle(QStringLiteral("입 점 조 회 [ POS1020M ]"));
    // Closing the form deletes it, so it has to be created with new, and a pointer to it must not
    // be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 620);

    auto* dateLabel = new QLabel(QStringLiteral("입점일자"), this);
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("arrivalDate"));
    m_date->setFixedWidth(100);
    SetCaption(dateLabel, m_date);
    m_calendar = new CalendarButton(m_date, this);
    m_calendar->setObjectName(QStringLiteral("arrivalCalendar"));
    m_search = new QPushButton(QStringLiteral("  조회"), this);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_close = new QPushButton(QStringLiteral("  종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));

    auto* top = new QHBoxLayout;
    top->addWidget(dateLabel);
    top->addWidget(m_date);
    top->addWidget(m_calendar);
    top->addStretch(1);
    top->addWidget(m_search);
    top->addWidget(m_close);

    m_slips = makeListGrid(this, QStringLiteral("slipList"),
                           {"No.", "입점일자", "전표번호", "입점수량", "공급금액", "판매금액"},
                           {40, 110, 90, 100, 130, 130}, {"3", "4", "5"});
    m_slips->setAccessibleName(QStringLiteral("입점 전표 목록"));
    m_slips->setAlignCenterCols({"1", "2"});

    auto* header = new QHBoxLayout;
    auto* slipDateLabel = new QLabel(QStringLiteral("입점일자"), this);
    m_slipDate = new DateEdit(this);
    m_slipDate->setObjectName(QStringLiteral("slipDate"));
    m_slipDate->setReadOnly(true);
    m_slipDate->setFixedWidth(100);
    SetCaption(slipDateLabel, m_slipDate);
    auto* slipNumberLabel = new QLabel(QStringLiteral("전표번호"), this);
    m_slipNumber = new QLineEdit(this);
    m_slipNumber->setObjectName(QStringLiteral("slipNumber"));
    m_slipNumber->setReadOnly(true);
    m_slipNumber->setFixedWidth(70);
    SetCaption(slipNumberLabel, m_slipNumber);
    auto* commissionLabel = new QLabel(QStringLiteral("수수료"), this);
    m_commission = new NumberEdit(this, kAmount);
    m_commission->setObjectName(QStringLiteral("commission"));
    m_commission->setFixedWidth(70);
    m_commission->clear();
    SetCaption(commissionLabel, m_commission);
    header->addWidget(slipDateLabel);
    header->addWidget(m_slipDate);
    header->addSpacing(16);
    header->addWidget(slipNumberLabel);
    header->addWidget(m_slipNumber);
    header->addSpacing(16);
    header->addWidget(commissionLabel);
    header->addWidget(m_commission);
    header->addStretch(1);

    m_lines =
        makeListGrid(this, QStringLiteral("lineList"),
                     {"No.", "품번", "색상", "사이즈", "수량", "판매단가", "수수료", "공급단가", "공급금액"},
                     {40, 100, 50, 60, 60, 90, 60, 90, 110}, {"4", "5", "6", "7", "8"});
    m_lines->setAccessibleName(QStringLiteral("입점 전표 내역"));
    m_lines->setAlignCenterCols({"1", "2", "3"});
    // The total row is built from the line grid and uses the same column numbers: openSlip()
    // writes to its columns 4 and 8, where the lines have their quantity and supply amount.
    m_total = MakeTotalRow(m_lines, this);
    m_total->setObjectName(QStringLiteral("totalRow"));
    m_total->setAccessibleName(QStringLiteral("합  계"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_slips, 1);
    layout->addLayout(header);
    layout->addWidget(m_lines, 2);
    layout->addWidget(m_total);

    m_wait = new WaitPanel(this);

    connect(m_date, &DateEdit::enterPressed, this, &TPOS1020MForm::search);
    connect(m_search, &QPushButton::clicked, this, &TPOS1020MForm::search);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // The signal counts lines from 0, while openSlip() counts the heading row as row 0. A
    // double-click on the first slip arrives as 0 and opens row 1.
    connect(m_slips, &TXStrGrid::cellDoubleClicked, this, [this](int row, int) { openSlip(row + 1); });

    // This only fills the date box. The list stays empty until Enter in the box or the search
    // button runs search().
    m_date->setValue(m_services.context.WorkDate);
    m_date->setFocus();
}

void TPOS1020MForm::search()
{
    m_wait->start();
    QList<ArrivalSlip> slips;
    QString error;
    const bool ok =
        ReadArrivalSlips(m_services.session, m_services.context.StoreCode, m_date->value(), &slips, &error);
    // Cleared before the result is checked, so a failed read leaves no slips of an earlier date
    // under the new one.
    ClearGridFrom(m_slips, 1, 0);
    if (!ok) {
        // The wait panel goes away before the message is shown; this early return would otherwise
        // leave it running.
        m_wait->stop();
        m_services.messages.error(error, QStringLiteral("오류"));
        return;
    }
    // One row more than there are slips, for the headings: 3 slips need 4 rows. With no slips the
    // count stays at 2, so that setCurrent(1, 1) below still has a row to go to.
    m_slips->setGridRowCount(std::max<int>(2, static_cast<int>(slips.size()) + 1));
    for (int i = 0; i < slips.size(); ++i) {
        const ArrivalSlip& s = slips[i];
        const int r = i + 1;
        m_slips->setCell(r, 0, QString::number(r));
        m_slips->setCell(r, 1, shownDate(s.date));
        m_slips->setCell(r, 2, s.number);
        m_slips->setCell(r, 3, s.quantity.format(kAmount));
        m_slips->setCell(r, 4, s.supplyAmount.format(kAmount));
        m_slips->setCell(r, 5, s.salesAmount.format(kAmount));
    }
    m_slips->setCurrent(1, 1);
    m_slips->setFocus();
    m_wait->stop();
}

void TPOS1020MForm::openSlip(int row)
{
    m_wait->start();
    // The grid text is the only record of which slip a row stands for. A change to the column
    // order or to the date format in search() has to be matched here, or the wrong key is read.
    const QString date = digitsOf(m_slips->cell(row, 1));
    const QString number = m_slips->cell(row, 2);
    QList<ArrivalLine> lines;
    QString error;
    const bool ok =
        ReadArrivalLines(m_services.session, m_services.context.StoreCode, date, number, &lines, &error);
    ClearGridFrom(m_lines, 1, 0);
    if (!ok) {
        m_wait->stop();
        m_services.messages.error(error, QStringLiteral("오류"));
        return;
    }
    // The header boxes are set from the key that was read, and only after a successful read.
    m_slipDate->setValue(date);
    m_slipNumber->setText(number);
    // Sized like the slip list: 5 lines take 6 rows, and an empty slip keeps one blank line below
    // the headings.
    m_lines->setGridRowCount(std::max<int>(2, static_cast<int>(lines.size()) + 1));
    for (int i = 0; i < lines.size(); ++i) {
        const ArrivalLine& l = lines[i];
        const int r = i + 1;
        m_lines->setCell(r, 0, QString::number(r));
        m_lines->setCell(r, 1, l.style);
        m_lines->setCell(r, 2, l.colour);
        m_lines->setCell(r, 3, l.size);
        m_lines->setCell(r, 4, l.quantity.format(kAmount));
        m_lines->setCell(r, 5, l.sellingPrice.format(kAmount));
        m_lines->setCell(r, 6, l.commission.format(kAmount));
        m_lines->setCell(r, 7, l.unitSupply.format(kAmount));
        m_lines->setCell(r, 8, l.supplyAmount.format(kAmount));
    }
    // The rate of the last line read; an empty slip reads as 0.
    m_commission->setNumber(lines.isEmpty() ? Fixed4() : lines.last().commission);
    // The totals come from the lines as read, not from the formatted grid text, so rounding for
    // display does not enter into them.
    const ArrivalTotals totals = SumArrivalLines(lines);
    m_total->setCell(1, 4, totals.quantity.format(kAmount));
    m_total->setCell(1, 8, totals.supplyAmount.format(kAmount));
    m_lines->setCurrent(1, 1);
    m_lines->setFocus();
    m_wait->stop();
}

} // namespace pos::stock
