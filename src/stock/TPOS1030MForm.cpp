/*
 * Runs the screen on which a store enters, loads, saves and deletes return slips. The grid itself
 * holds the slip: lines() reads it into a list, the list is changed or stored, and setLines()
 * writes it back. Lines come in by barcode scan, by typing through the lookup chain, or from the
 * store by slip number. LinesGuard stands before changes of date, number and warehouse, so code
 * that changes those boxes clears the lines first or goes through the guard. The total row does
 * not follow the grid by itself; each path that changes lines calls updateTotal() at its end.
 */
#include "stock/TPOS1030MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "db/Statement.h"
#include "stock/GridEntry.h"
#include "stock/GridLookupChain.h"
#include "stock/SlipNumberBox.h"
#include "stock/SlipScreenParts.h"
#include "stock/StockText.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

const QString kAmount = QStringLiteral("#,##0");

} // namespace

// Builds the widgets first, then the grid helpers and the guard, then the connections, and fills
// the warehouse list and the date last. The steps given to the chain and the guard capture this
// and work on members, so they rely on the grid, number box and total row existing by the time
// they run.
TPOS1030MForm::TPOS1030MForm(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_store(services)
{
    setWindowTitle(QStringLiteral("반 품 등 록 [ POS1030M ]"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 600);

    const SlipBoxes boxes =
        MakeSlipBoxes(this, m_services.messages,
                      {QStringLiteral("반품일자"), QStringLiteral("returnDate"),
                       QStringLiteral("returnCalendar"), QStringLiteral("전표번호"),
                       QStringLiteral("slipNumber"), QStringLiteral("바코드 입력"), QStringLiteral("저장")});
    m_date = boxes.date;
    m_calendar = boxes.calendar;
    m_number = boxes.number;
    m_barcode = boxes.barcode;
    m_save = boxes.save;
    m_delete = boxes.remove;
    m_close = boxes.close;

    auto* warehouseLabel = new QLabel(QStringLiteral("반품창고"), this);
    m_warehouse = new QComboBox(this);
    m_warehouse->setObjectName(QStringLiteral("warehouse"));
    m_warehouse->setMinimumWidth(170);
    SetCaption(warehouseLabel, m_warehouse);
    // Tab goes through the boxes in the order they are shown.
    QWidget::setTabOrder(m_number, m_warehouse);
    QWidget::setTabOrder(m_warehouse, m_barcode);

    auto* header = new QHBoxLayout;
    header->addWidget(boxes.dateLabel);
    header->addWidget(m_date);
    header->addWidget(m_calendar);
    header->addSpacing(12);
    header->addWidget(boxes.numberLabel);
    header->addWidget(m_number);
    header->addSpacing(12);
    header->addWidget(warehouseLabel);
    header->addWidget(m_warehouse);
    header->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(boxes.barcodeLabel);
    buttons->addWidget(m_barcode);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_close);

    m_grid =
        MakeLineGrid(this, QStringLiteral("반품 내역"), ReturnCol::Count, ReturnCol::Quantity, &m_deleteLine);
    m_grid->setHCol({"No.", "품번", "색상", "사이즈", "반품수량", "확정수량", "확정일자", "판매구분"});
    m_grid->setAlignCenterCols({"1", "2", "3", "6", "7"});
    m_grid->setAlignRightCols({"4", "5"});
    const int widths[] = {40, 110, 60, 70, 80, 80, 90, 100};
    // The eight widths belong to columns 0 to 7, the ones with headings.
    for (int c = 0; c < 8; ++c)
        m_grid->setGridColWidth(c, widths[c]);
    // Columns 8 to 11 are hidden by zero width only. Their cells still hold data: lines() and
    // writeLine() carry the size position through column 8.
    for (int c = ReturnCol::SizePosition; c < ReturnCol::Count; ++c)
        m_grid->setGridColWidth(c, 0);
    m_grid->setCell(1, 0, QStringLiteral("1"));

    m_total = MakeSlipTotalRow(m_grid, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_total);

    m_wait = new WaitPanel(this);
    m_entry =
        new GridEntry(m_grid, {ReturnCol::Style, ReturnCol::Colour, ReturnCol::Size, ReturnCol::Quantity});
    m_chain = new GridLookupChain(m_grid, m_services.session, m_services.messages, StockScreen::Returns);
    m_chain->setColourStep([this](int row) { return colourStep(row); });
    // Choosing a size also fills in the quantity: an empty cell, "0" or a text that is not a whole
    // number becomes "1", while a "3" typed before stays.
    m_chain->setSizeStep([this](int row, const CandidateSet& c, int index, bool) {
        m_grid->setCell(row, ReturnCol::SizePosition,
                        TwoDigitPosition(c.value(index, QStringLiteral("사이즈위치"))));
        const std::optional<qint64> q = ParseWholeNumber(m_grid->cell(row, ReturnCol::Quantity));
        if (!q || *q == 0)
            m_grid->setCell(row, ReturnCol::Quantity, QStringLiteral("1"));
        return true;
    });

    connect(m_entry, &GridEntry::enterPressed, this, &TPOS1030MForm::onGridEnter);
    connect(m_grid, &TXStrGrid::cellClicked, this, [this](int row, int col) {
        if (col + 1 > ReturnCol::Quantity)
            m_grid->setCurrent(row + 1, ReturnCol::Style);
    });
    // Another date, number or warehouse clears the lines, once the clerk
    // agreed to lose the lines entered.
    m_guard = new LinesGuard(this, m_services.messages, [this]() {
        // Only a line with a style counts as entered. The blank entry line at the end, or a line
        // holding nothing but a quantity, is cleared without a question.
        const QList<ReturnLine> held = lines();
        return std::any_of(held.begin(), held.end(), [](const ReturnLine& l) { return l.hasStyle(); });
    });
    m_guard->watch(m_date, [this]() {
        // The lines go before the number does. Clearing the number sets off that box's own watch,
        // which would ask the clerk a second time if lines were still there.
        clearLines();
        m_number->clear();
        m_barcode->clear();
    });
    connect(m_date, &DateEdit::enterPressed, this, [this]() { m_number->setFocus(Qt::TabFocusReason); });
    m_guard->watch(m_number, [this]() {
        clearLines();
        m_barcode->clear();
    });
    connect(m_number, &QLineEdit::returnPressed, this, &TPOS1030MForm::loadSlip);
    // activated comes only from a choice by the user, not from setCurrentIndex, so filling the
    // list, loading a slip and putting back a refused choice do not pass through here.
    // m_warehouseIndex is the last accepted choice; picking the same entry again changes nothing.
    connect(m_warehouse, &QComboBox::activated, this, [this](int index) {
        if (index == m_warehouseIndex)
            return;
        if (!m_guard->mayDrop()) {
            m_warehouse->setCurrentIndex(m_warehouseIndex);
            return;
        }
        clearLines();
        m_warehouseIndex = index;
    });
    connect(m_barcode, &QLineEdit::returnPressed, this, &TPOS1030MForm::scanBarcode);
    connect(m_save, &QPushButton::clicked, this, &TPOS1030MForm::saveSlip);
    connect(m_delete, &QPushButton::clicked, this, &TPOS1030MForm::deleteSlip);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_deleteLine, &QAction::triggered, this, &TPOS1030MForm::deleteLine);
    m_numberBox = new SlipNumberBox(m_number, m_services.messages, [this]() { proposeNumber(); });
    m_numberBox->guardEntry(
        m_barcode, [this]() { return m_date->isComplete() && !m_number->text().trimmed().isEmpty(); },
        QStringLiteral("먼저 반품일자,전표번호를 입력 하십시요."));

    // The warehouses the goods can go back to.
    Statement st(m_services.session, QStringLiteral("SELECT 거래처코드, 거래처약명 FROM 공통거래처마스터 "
                                                    "WHERE 거래처구분 = 'C' ORDER BY 거래처코드"));
    if (st.open()) {
        // Each entry reads code, colon, short name; warehouseCode() relies on the code standing
        // before the first colon.
        for (bool more = st.first(); more; more = st.next())
            m_warehouse->addItem(st.text(0) + QLatin1Char(':') + st.text(1));
    } else {
        readError(st.lastError());
    }
    // With no warehouse read the index is -1, and warehouseCode() then gives an empty string.
    m_warehouse->setCurrentIndex(m_warehouse->count() > 0 ? 0 : -1);
    m_warehouseIndex = m_warehouse->currentIndex();

    // The date box is already watched, so a change of its text here runs the accepted step. No
    // line has a style yet, so nothing is asked.
    m_date->setValue(m_services.context.WorkDate);
    updateTotal();
    m_date->setFocus();
}

// Reads every row below the heading, including the blank entry line, so callers have to expect
// lines without a style. The warehouse has no column and stays empty in the result; a save takes
// it from the combo box instead.
QList<ReturnLine> TPOS1030MForm::lines() const
{
    QList<ReturnLine> out;
    for (int r = 1; r < m_grid->gridRowCount(); ++r) {
        ReturnLine l;
        l.style = m_grid->cell(r, ReturnCol::Style);
        l.colour = m_grid->cell(r, ReturnCol::Colour);
        l.size = m_grid->cell(r, ReturnCol::Size);
        l.quantity = m_grid->cell(r, ReturnCol::Quantity);
        l.confirmedQuantity = m_grid->cell(r, ReturnCol::ConfirmedQuantity);
        l.confirmedDate = m_grid->cell(r, ReturnCol::ConfirmedDate);
        l.saleKind = m_grid->cell(r, ReturnCol::SaleKind);
        l.sizePosition = m_grid->cell(r, ReturnCol::SizePosition);
        out << l;
    }
    return out;
}

// The line number is always the row, so writing a list back numbers it 1, 2, 3 whatever stood
// there before.
void TPOS1030MForm::writeLine(int row, const ReturnLine& l)
{
    m_grid->setCell(row, ReturnCol::No, QString::number(row));
    m_grid->setCell(row, ReturnCol::Style, l.style);
    m_grid->setCell(row, ReturnCol::Colour, l.colour);
    m_grid->setCell(row, ReturnCol::Size, l.size);
    m_grid->setCell(row, ReturnCol::Quantity, l.quantity);
    m_grid->setCell(row, ReturnCol::ConfirmedQuantity, l.confirmedQuantity);
    m_grid->setCell(row, ReturnCol::ConfirmedDate, l.confirmedDate);
    m_grid->setCell(row, ReturnCol::SaleKind, l.saleKind);
    m_grid->setCell(row, ReturnCol::SizePosition, l.sizePosition);
}

// Replaces all lines of the grid by the list. An empty list still leaves one blank line numbered
// 1, since the grid needs a line to type in; three lines give four rows with the heading. The
// total is left to the caller.
void TPOS1030MForm::setLines(const QList<ReturnLine>& lines)
{
    const int rows = std::max<int>(1, static_cast<int>(lines.size()));
    // Old cells are emptied before the row count changes, so that nothing of the former slip stays
    // beside the new lines.
    ClearGridFrom(m_grid, 1, 1);
    m_grid->setGridRowCount(rows + 1);
    for (int i = 0; i < rows; ++i)
        writeLine(i + 1, i < lines.size() ? lines[i] : ReturnLine());
}

// Empties the lines without asking and brings the total along. Number, barcode and warehouse stay
// as they are, so callers that want them emptied do that themselves.
void TPOS1030MForm::clearLines()
{
    ClearGridFrom(m_grid, 1, 1);
    m_grid->setCell(1, 0, QStringLiteral("1"));
    updateTotal();
}

// Makes the screen ready for the next slip after a save or delete; date and warehouse stay. The
// lines are cleared first, so that emptying the watched number box finds nothing to ask about.
void TPOS1030MForm::clearScreen()
{
    clearLines();
    m_number->clear();
    // The number box proposes the next number when the focus enters it;
    // already there (the clerk saved from it), it proposes it at once.
    if (m_number->hasFocus())
        proposeNumber();
    else
        m_number->setFocus(Qt::OtherFocusReason);
}

QString TPOS1030MForm::warehouseCode() const
{
    if (m_warehouse->currentIndex() < 0)
        return QString();
    // Section 0 is the part before the first colon: "A1:North" gives "A1", and a colon inside the
    // name does no harm.
    return m_warehouse->currentText().section(QLatin1Char(':'), 0, 0);
}

void TPOS1030MForm::readError(const QString& error)
{
    m_services.messages.error(error, QStringLiteral("오류"));
}

// Adds up the quantities as they stand in the grid now. A quantity typed by hand reaches the total
// when Enter runs quantityStep().
void TPOS1030MForm::updateTotal()
{
    m_total->setCell(1, ReturnCol::Quantity, ReturnQuantityTotal(lines()).format(kAmount));
}

// Runs when the clerk enters the number box, and from clearScreen() when the focus is already
// there. On a read error the box and the lines stay untouched.
void TPOS1030MForm::proposeNumber()
{
    QString number;
    QString error;
    if (!m_store.nextNumber(m_date->value(), &number, &error)) {
        readError(error);
        return;
    }
    // Setting the number counts as a change even when it is the same text.
    // Lines entered before a number was given keep it instead, unless the
    // clerk lets them go.
    if (!m_guard->takeNumber(m_number, number))
        return;
    // The guard set the number quietly, so the step watching the number box did not run; the lines
    // and the barcode are cleared here in its place.
    clearLines();
    m_barcode->clear();
}

// Reads the slip into a list of its own and only then touches the grid. The old lines go in either
// case, so after a read error the screen does not show another slip's lines under this number.
void TPOS1030MForm::loadSlip()
{
    m_wait->start();
    QList<ReturnLine> loaded;
    QString error;
    const bool ok = m_store.load(m_date->value(), m_number->text(), &loaded, &error);
    clearLines();
    if (!ok) {
        // The wait panel is taken down before the message box opens.
        m_wait->stop();
        readError(error);
        return;
    }
    // The combo box follows the lines one after the other, so where they name different warehouses
    // a later line overrides an earlier one.
    for (const ReturnLine& l : std::as_const(loaded))
        SelectComboByCode(m_warehouse, l.warehouse);
    // Selecting by code does not emit activated, so the accepted index is brought up to date by
    // hand. Otherwise the next choice would be compared with, or put back to, the warehouse from
    // before the load.
    m_warehouseIndex = m_warehouse->currentIndex();
    // A blank entry line follows the loaded ones: three stored lines show as four, and a number
    // with nothing stored shows one blank line.
    loaded.append(ReturnLine());
    setLines(loaded);
    m_warehouse->setFocus(Qt::OtherFocusReason);
    m_wait->stop();
    updateTotal();
}

// Books one piece of the product in the barcode box. Product and price are both looked up before
// the grid is touched, so a scan that fails leaves the lines as they were.
void TPOS1030MForm::scanBarcode()
{
    Messages& messages = m_services.messages;
    const ProductCodeParts parts = SplitStockProductCode(m_barcode->text(), m_services.context.barcodeLayout);
    m_barcode->setText(parts.normalized);
    QString error;
    const std::optional<ProductRow> product = LookupProductByCode(
        m_services.session, StockScreen::Returns, parts.style, parts.colour, parts.size, &error);
    // The lookup returns nothing both when the read fails and when there is no such product; the
    // error text tells the two apart, so it is tested first. The price lookup below follows the
    // same order.
    if (!error.isEmpty()) {
        readError(error);
        return;
    }
    if (!product) {
        messages.warning(QStringLiteral("제품정보가 없습니다."), QStringLiteral("제품정보 오류"));
        // An unknown code is emptied for the next scan, whereas a product without a price keeps
        // its code in the box.
        m_barcode->clear();
        return;
    }
    // The price is the one for the slip's date, looked up under the scanned style and colour. The
    // line itself is then booked under the price row's uniform style and colour.
    const std::optional<PriceRow> price = LookupPriceRow(m_services.session, m_services.context.StoreCode,
                                                         parts.style, parts.colour, m_date->value(), &error);
    if (!error.isEmpty()) {
        readError(error);
        return;
    }
    if (!price) {
        messages.error(QStringLiteral("[*] 영업제품단가 자료가 없습니다...."), QStringLiteral("오류"));
        m_barcode->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The whole grid is read, changed as a list and written back. Scanning a product already held
    // with quantity "2" makes it "3" and adds no row; a new product takes the blank entry line and
    // another blank one follows.
    QList<ReturnLine> current = lines();
    const ScanPlacement placed = AddScannedLine(current, BookScannedProduct(*product, *price));
    setLines(current);
    // After a new line the cursor goes to the entry line at the end; a raised quantity does not
    // send it there.
    if (!placed.merged)
        m_grid->setCurrent(m_grid->gridRowCount() - 1, ReturnCol::Style);
    updateTotal();
    m_barcode->clear();
}

// Checks the typed style and colour against the price valid on the slip's date and replaces both
// by the uniform ones, so typed lines carry the same codes as scanned ones. Without a price row,
// or on a read error, the cells stay as typed and false goes back to the chain.
bool TPOS1030MForm::colourStep(int row)
{
    QString error;
    const std::optional<PriceRow> price = LookupPriceRow(
        m_services.session, m_services.context.StoreCode, m_grid->cell(row, ReturnCol::Style).trimmed(),
        m_grid->cell(row, ReturnCol::Colour).trimmed(), m_date->value(), &error);
    if (!error.isEmpty()) {
        readError(error);
        return false;
    }
    if (!price) {
        m_services.messages.error(QStringLiteral("[*] 영업제품단가 자료가 없습니다...."),
                                  QStringLiteral("오류"));
        return false;
    }
    m_grid->setCell(row, ReturnCol::Style, price->uniformStyle);
    m_grid->setCell(row, ReturnCol::Colour, price->uniformColour);
    m_grid->setCell(row, ReturnCol::SaleKind, price->saleKindLabel);
    return true;
}

void TPOS1030MForm::onGridEnter(int row, int col)
{
    // The chain gets each Enter first; only one it does not take, in the quantity column, ends the
    // line.
    if (m_chain->enter(row, col))
        return;
    if (col == ReturnCol::Quantity)
        quantityStep(row);
}

// Finishes a line on Enter in its quantity cell and moves on to the style of the next line.
void TPOS1030MForm::quantityStep(int row)
{
    // This tests whether the text is a whole number, not its value: "0" passes, though a save
    // leaves such a line out, while an empty cell or "2.5" is refused and reset to "0".
    if (!ParseWholeNumber(m_grid->cell(row, ReturnCol::Quantity))) {
        m_services.messages.warning(QStringLiteral("반품수량이 정확하지 않습니다."),
                                    QStringLiteral("반품수량 오류"));
        m_grid->setCell(row, ReturnCol::Quantity, QStringLiteral("0"));
        m_grid->setCurrent(row, ReturnCol::Quantity);
        return;
    }
    // On the last line a blank one is added first, so that the row moved to below exists.
    if (row == m_grid->gridRowCount() - 1)
        AddBlankLine(m_grid);
    m_grid->setCurrent(row + 1, ReturnCol::Style);
    updateTotal();
}

// Refuses a slip with nothing to store before the wait panel comes up. The store tells the clerk
// about its own refusals and failures, so here only Done matters: any other outcome keeps the
// lines on screen for another try.
void TPOS1030MForm::saveSlip()
{
    if (RefuseEmptySlip(m_services.messages, !StorableReturnLines(lines()).isEmpty()))
        return;
    m_wait->start();
    const CommandOutcome outcome = m_store.save(m_date->value(), m_number->text(), warehouseCode(), lines());
    m_wait->stop();
    if (outcome == CommandOutcome::Done)
        clearScreen();
}

// The store asks for confirmation itself. Unless the outcome is Done, the slip stays on the
// screen.
void TPOS1030MForm::deleteSlip()
{
    const CommandOutcome outcome = m_store.remove(m_date->value(), m_number->text());
    if (outcome == CommandOutcome::Done)
        clearScreen();
}

// Removes the current line after asking. With a single line left, two rows counting the heading,
// it does nothing and asks nothing.
void TPOS1030MForm::deleteLine()
{
    if (m_grid->gridRowCount() - 1 < 2)
        return;
    if (!m_services.messages.ask(QStringLiteral("현재 LINE 을 삭제합니다."), QStringLiteral("삭제 확인")))
        return;
    // The move runs up to LastColumn, so the hidden size position travels with its line.
    RemoveGridLine(m_grid, m_grid->gridRow(), ReturnCol::LastColumn);
    // The entry line stays at the end.
    if (!IsBlankLine(m_grid, m_grid->gridRowCount() - 1, ReturnCol::LastColumn))
        AddBlankLine(m_grid);
    updateTotal();
}

} // namespace pos::stock
