/*
 * Runs a store's transfer slip, in which goods go out to a receiving store under a date and slip
 * number. The grid is the working copy: lines are read from its cells for totals, saving and
 * deleting, and hidden columns carry what the clerk does not see. A scanned barcode and a typed
 * style, colour and size both end in addProduct, which asks the store object for a complete line
 * and writes it to a row. The last row is kept blank as the entry line. The status tells a new
 * slip from a stored one that is editable or locked, and clearing the lines sets it back to new.
 */
#include "stock/TPOS1040MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "stock/GridEntry.h"
#include "stock/GridLookupChain.h"
#include "stock/SlipNumberBox.h"
#include "stock/SlipScreenParts.h"
#include "stock/StockText.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

const QString kAmount = QStringLiteral("#,##0");

// The switch has no default, so a compiler can warn when a new status is left without a caption;
// the empty string after it covers a value outside the enum.
QString statusText(TPOS1040MForm::Status status)
{
    switch (status) {
    case TPOS1040MForm::Status::New:
        return QStringLiteral("신규처리..");
    case TPOS1040MForm::Status::Editable:
        return QStringLiteral("수정가능..");
    case TPOS1040MForm::Status::Locked:
        return QStringLiteral("수정불가..  ");
    }
    return QString();
}

} // namespace

// Builds the widgets first, then the helpers that work on them, then the connections, and reads
// the lists and settings last. A failed read is reported and the form still opens, with whatever
// could be filled.
TPOS1040MForm::TPOS1040MForm(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_store(services)
{
    setWindowTitle(QStringLiteral("R / T 반 출 등 록 [ POS1040M ]"));
    // Closing the form deletes it, so it must be created with new, and a pointer kept elsewhere
    // dangles after the close button is used.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);

    m_statusCaption = MakeStatusCaption(this, QString(), 150);

    const SlipBoxes boxes =
        MakeSlipBoxes(this, m_services.messages,
                      {QStringLiteral("반출일자"), QStringLiteral("transferDate"),
                       QStringLiteral("transferCalendar"), QStringLiteral("전표번호"),
                       QStringLiteral("slipNumber"), QStringLiteral("바코드입력"), QStringLiteral("저장")});
    m_date = boxes.date;
    m_calendar = boxes.calendar;
    m_number = boxes.number;
    m_barcode = boxes.barcode;
    m_save = boxes.save;
    m_delete = boxes.remove;
    m_close = boxes.close;

    auto* receiverLabel = new QLabel(QStringLiteral("반입매장"), this);
    m_receiver = new QComboBox(this);
    m_receiver->setObjectName(QStringLiteral("receiver"));
    m_receiver->setEditable(true);
    // Pressing Enter on a typed code must not add that text to the list as if it were another
    // store.
    m_receiver->setInsertPolicy(QComboBox::NoInsert);
    m_receiver->setMinimumWidth(170);
    SetCaption(receiverLabel, m_receiver);
    // A store code typed into the list is upper case, as in every code box.
    connect(m_receiver->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        // setText puts the cursor at the end, so the position is kept and restored for a clerk
        // typing in the middle of the code. It does not emit textEdited, so this handler is not
        // entered again.
        if (upper != text) {
            const int at = m_receiver->lineEdit()->cursorPosition();
            m_receiver->lineEdit()->setText(upper);
            m_receiver->lineEdit()->setCursorPosition(at);
        }
    });

    auto* warehouseLabel = new QLabel(QStringLiteral("반품창고"), this);
    m_warehouse = new QComboBox(this);
    m_warehouse->setObjectName(QStringLiteral("warehouse"));
    m_warehouse->setMinimumWidth(150);
    SetCaption(warehouseLabel, m_warehouse);

    // Tab goes through the boxes in the order they are shown.
    QWidget::setTabOrder(m_number, m_receiver);
    QWidget::setTabOrder(m_receiver, m_warehouse);
    QWidget::setTabOrder(m_warehouse, m_barcode);

    auto* header = new QHBoxLayout;
    header->addWidget(m_statusCaption);
    header->addSpacing(8);
    header->addWidget(boxes.dateLabel);
    header->addWidget(m_date);
    header->addWidget(m_calendar);
    header->addSpacing(12);
    header->addWidget(boxes.numberLabel);
    header->addWidget(m_number);
    header->addStretch(1);
    auto* stores = new QHBoxLayout;
    stores->addWidget(receiverLabel);
    stores->addWidget(m_receiver);
    stores->addSpacing(12);
    stores->addWidget(warehouseLabel);
    stores->addWidget(m_warehouse);
    stores->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(boxes.barcodeLabel);
    buttons->addWidget(m_barcode);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_close);

    // The call also hands back the delete-line action through its last argument, which has to be
    // set before the action is connected further down.
    m_grid = MakeLineGrid(this, QStringLiteral("반출 내역"), TransferCol::Count, TransferCol::Quantity,
                          &m_deleteLine);
    m_grid->setHCol(TransferHeaders());
    m_grid->setAlignCenterCols({"1", "2", "3", "6", "7", "8", "9"});
    m_grid->setAlignRightCols({"4", "5"});
    // One width for each shown column. The loop below runs to FirstHidden, so a new shown column
    // needs a width here too, or the loop reads past the array.
    const int widths[] = {40, 110, 50, 60, 60, 90, 60, 80, 110, 90};
    for (int c = 0; c < TransferCol::FirstHidden; ++c)
        m_grid->setGridColWidth(c, widths[c]);
    // Zero width hides these columns but keeps their cells, which carry prices, rates and stored
    // numbers between loading, editing and saving.
    for (int c = TransferCol::FirstHidden; c < TransferCol::Count; ++c)
        m_grid->setGridColWidth(c, 0);
    m_grid->setCell(1, 0, QStringLiteral("1"));

    m_total = MakeSlipTotalRow(m_grid, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(stores);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_total);

    m_wait = new WaitPanel(this);
    m_entry = new GridEntry(
        m_grid, {TransferCol::Style, TransferCol::Colour, TransferCol::Size, TransferCol::Quantity});
    m_chain = new GridLookupChain(m_grid, m_services.session, m_services.messages, StockScreen::TransferOut);
    // The candidates passed by the chain are ignored, because sizeStep reads style, colour and
    // size back from the row itself.
    m_chain->setSizeStep([this](int row, const CandidateSet&, int, bool) { return sizeStep(row); });
    m_numberBox = new SlipNumberBox(m_number, m_services.messages, [this]() { proposeNumber(); });
    // The barcode box asks for a complete date and a slip number that is not blank, since a scan
    // books its product for that date.
    m_numberBox->guardEntry(
        m_barcode, [this]() { return m_date->isComplete() && !m_number->text().trimmed().isEmpty(); },
        QStringLiteral("먼저 반출일자,전표번호를 입력 하십시요."));

    connect(m_entry, &GridEntry::enterPressed, this, &TPOS1040MForm::onGridEnter);
    connect(m_grid, &TXStrGrid::cellClicked, this, [this](int row, int col) {
        if (col + 1 > TransferCol::Quantity)
            m_grid->setCurrent(row + 1, TransferCol::Style);
    });
    // Another date or a number typed by hand starts a new slip: lines loaded
    // for one slip are never saved under another, and lines the clerk
    // entered go only once the clerk agreed.
    m_guard = new LinesGuard(this, m_services.messages, [this]() {
        // Only a line with a style counts as entered, so the blank entry line alone never makes
        // the guard treat the slip as filled.
        const QList<TransferLine> held = lines();
        return std::any_of(held.begin(), held.end(), [](const TransferLine& l) { return l.hasStyle(); });
    });
    // A slip number belongs to its date, as both are needed to load or save, so a new date drops
    // the number together with the lines.
    m_guard->watch(m_date, [this]() {
        clearLines();
        m_guard->setQuietly(m_number, QString());
        m_barcode->clear();
    });
    connect(m_date, &DateEdit::enterPressed, this, [this]() { m_number->setFocus(Qt::TabFocusReason); });
    // Typing a number just empties the lines; the stored slip is read when Enter is pressed in the
    // box.
    m_guard->watch(m_number, [this]() { clearLines(); });
    connect(m_number, &QLineEdit::returnPressed, this, &TPOS1040MForm::loadSlip);
    connect(m_barcode, &QLineEdit::returnPressed, this, &TPOS1040MForm::scanBarcode);
    connect(m_save, &QPushButton::clicked, this, &TPOS1040MForm::saveSlip);
    connect(m_delete, &QPushButton::clicked, this, &TPOS1040MForm::deleteSlip);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_deleteLine, &QAction::triggered, this, &TPOS1040MForm::deleteLine);

    QStringList items;
    QString error;
    if (m_store.receivingStores(&items, &error))
        m_receiver->addItems(items);
    else
        readError(error);
    // The first store is preselected; with an empty list the index is -1 and the code has to be
    // typed.
    m_receiver->setCurrentIndex(m_receiver->count() > 0 ? 0 : -1);
    if (m_store.warehouses(&items, &error))
        m_warehouse->addItems(items);
    else
        readError(error);
    m_warehouse->setCurrentIndex(m_warehouse->count() > 0 ? 0 : -1);
    // The sending store's own settings; a store without its row figures
    // without rounding kind and VAT kind.
    if (!m_store.storeSettings(m_services.context.StoreCode, &m_own, &error) && !error.isEmpty())
        readError(error);
    setStatus(Status::New);
    updateTotal();

    // This check comes last because it decides whether the work date is filled in. When it fails,
    // the form stays open without that date and the clerk has seen the reason.
    bool ready = false;
    if (!m_store.settingsReady(&ready, &error)) {
        readError(error);
        return;
    }
    if (!ready) {
        m_services.messages.warning(QStringLiteral("환경설정이 불안정 합니다."),
                                    QStringLiteral("환경설정오류"));
        return;
    }
    m_date->setValue(m_services.context.WorkDate);
    m_date->setFocus();
}

// Keeps the status, its caption and the two lists in step, so change the status through here.
// Locking disables the receiver and warehouse lists; the grid and the buttons are not touched.
void TPOS1040MForm::setStatus(Status status)
{
    m_status = status;
    m_statusCaption->setText(statusText(status));
    const bool open = status != Status::Locked;
    m_receiver->setEnabled(open);
    m_warehouse->setEnabled(open);
}

// Mirror of writeLine: each column written there, apart from the row number, is read here. A field
// added to one and not the other is lost between loading and saving.
TransferLine TPOS1040MForm::lineAt(int r) const
{
    auto c = [this, r](int col) { return m_grid->cell(r, col); };
    TransferLine l;
    l.style = c(TransferCol::Style);
    l.colour = c(TransferCol::Colour);
    l.size = c(TransferCol::Size);
    l.quantity = c(TransferCol::Quantity);
    l.price = c(TransferCol::Price);
    l.rate = c(TransferCol::Rate);
    l.receiver = c(TransferCol::Receiver);
    l.receiverName = c(TransferCol::ReceiverName);
    l.saleKind = c(TransferCol::SaleKind);
    l.brand = c(TransferCol::Brand);
    l.sizePosition = c(TransferCol::SizePosition);
    l.firstPrice = c(TransferCol::FirstPrice);
    l.sendRounding = c(TransferCol::SendRounding);
    l.sendVatKind = c(TransferCol::SendVatKind);
    l.sendVatHandling = c(TransferCol::SendVatHandling);
    l.sendRate = c(TransferCol::SendRate);
    l.sendPrice = c(TransferCol::SendPrice);
    l.recvRounding = c(TransferCol::RecvRounding);
    l.recvVatKind = c(TransferCol::RecvVatKind);
    l.recvVatHandling = c(TransferCol::RecvVatHandling);
    l.recvRate = c(TransferCol::RecvRate);
    l.recvPrice = c(TransferCol::RecvPrice);
    l.warehouse = c(TransferCol::Warehouse);
    l.receiptFlag = c(TransferCol::ReceiptFlag);
    l.sendNo = c(TransferCol::SendNo);
    l.sendSeq = c(TransferCol::SendSeq);
    l.recvNo = c(TransferCol::RecvNo);
    l.recvSeq = c(TransferCol::RecvSeq);
    return l;
}

// Row 0 holds the headings, so a grid of four rows gives three lines. The blank entry line is
// included, and callers have to filter it out.
QList<TransferLine> TPOS1040MForm::lines() const
{
    QList<TransferLine> out;
    for (int r = 1; r < m_grid->gridRowCount(); ++r)
        out << lineAt(r);
    return out;
}

// The first column shows the grid row itself, so numbering starts at 1 below the headings. Hidden
// columns are written too, with empty text replacing what an earlier line left there.
void TPOS1040MForm::writeLine(int row, const TransferLine& l)
{
    auto set = [this, row](int col, const QString& text) { m_grid->setCell(row, col, text); };
    set(TransferCol::No, QString::number(row));
    set(TransferCol::Style, l.style);
    set(TransferCol::Colour, l.colour);
    set(TransferCol::Size, l.size);
    set(TransferCol::Quantity, l.quantity);
    set(TransferCol::Price, l.price);
    set(TransferCol::Rate, l.rate);
    set(TransferCol::Receiver, l.receiver);
    set(TransferCol::ReceiverName, l.receiverName);
    set(TransferCol::SaleKind, l.saleKind);
    set(TransferCol::Brand, l.brand);
    set(TransferCol::SizePosition, l.sizePosition);
    set(TransferCol::FirstPrice, l.firstPrice);
    set(TransferCol::SendRounding, l.sendRounding);
    set(TransferCol::SendVatKind, l.sendVatKind);
    set(TransferCol::SendVatHandling, l.sendVatHandling);
    set(TransferCol::SendRate, l.sendRate);
    set(TransferCol::SendPrice, l.sendPrice);
    set(TransferCol::RecvRounding, l.recvRounding);
    set(TransferCol::RecvVatKind, l.recvVatKind);
    set(TransferCol::RecvVatHandling, l.recvVatHandling);
    set(TransferCol::RecvRate, l.recvRate);
    set(TransferCol::RecvPrice, l.recvPrice);
    set(TransferCol::Warehouse, l.warehouse);
    set(TransferCol::ReceiptFlag, l.receiptFlag);
    set(TransferCol::SendNo, l.sendNo);
    set(TransferCol::SendSeq, l.sendSeq);
    set(TransferCol::RecvNo, l.recvNo);
    set(TransferCol::RecvSeq, l.recvSeq);
}

// Leaves the date, number, barcode and both lists as they are. Going back to the new status also
// enables the lists again after a locked slip.
void TPOS1040MForm::clearLines()
{
    ClearGridFrom(m_grid, 1, 1);
    m_grid->setCell(1, 0, QStringLiteral("1"));
    setStatus(Status::New);
    updateTotal();
}

// Used after a successful save or delete. The lines go first, so the guard finds no styles left to
// ask about when the next number is proposed. The date and the chosen stores stay for the next
// slip.
void TPOS1040MForm::clearScreen()
{
    clearLines();
    m_guard->setQuietly(m_number, QString());
    // The number box proposes the next number when the focus enters it;
    // already there (the clerk saved from it), it proposes it at once.
    if (m_number->hasFocus())
        proposeNumber();
    else
        m_number->setFocus(Qt::OtherFocusReason);
}

// Takes the text before the first colon, so a list entry "A01:Main" gives "A01". Typed text
// without a colon is used whole, which lets the clerk enter a bare code.
QString TPOS1040MForm::receiverCode() const
{
    return m_receiver->currentText().section(QLatin1Char(':'), 0, 0).trimmed();
}

// This list cannot be typed into, so index -1 means there is no warehouse to choose and the code
// is empty.
QString TPOS1040MForm::warehouseCode() const
{
    if (m_warehouse->currentIndex() < 0)
        return QString();
    return m_warehouse->currentText().section(QLatin1Char(':'), 0, 0);
}

void TPOS1040MForm::readError(const QString& error)
{
    m_services.messages.error(error, QStringLiteral("오류"));
}

// Adds up the whole grid again instead of adjusting the old figures, so call it after the cells
// have changed. The amount is shown under the price column.
void TPOS1040MForm::updateTotal()
{
    const TransferTotals t = TransferTotal(lines());
    m_total->setCell(1, TransferCol::Quantity, t.quantity.format(kAmount));
    m_total->setCell(1, TransferCol::Price, t.amount.format(kAmount));
}

// On a failed read, or when the clerk keeps the entered lines, the method returns before
// clearLines and those lines survive.
void TPOS1040MForm::proposeNumber()
{
    QString number;
    QString error;
    if (!m_store.nextNumber(m_date->value(), &number, &error)) {
        readError(error);
        return;
    }
    // Lines entered before a number was given keep it instead, unless the
    // clerk lets them go.
    if (!m_guard->takeNumber(m_number, number))
        return;
    clearLines();
}

void TPOS1040MForm::loadSlip()
{
    m_wait->start();
    // Clearing before the read means that a failed load leaves an empty new slip, not the lines of
    // the previous one under this number.
    clearLines();
    QList<TransferLine> loaded;
    QString error;
    if (!m_store.load(m_date->value(), m_number->text(), &loaded, &error)) {
        m_wait->stop();
        readError(error);
        return;
    }
    // Each line overwrites the boxes, so the last line decides the receiver and warehouse shown.
    for (const TransferLine& l : std::as_const(loaded)) {
        m_receiver->setEditText(l.receiver);
        SelectComboByCode(m_warehouse, l.warehouse);
    }
    // A receipt sum of 0 leaves the slip editable and a sum of 1 already locks it. If nothing was
    // found the status stays new, so saving creates a slip.
    if (!loaded.isEmpty()) {
        setStatus(ReceiptSum(loaded) > 0 ? Status::Locked : Status::Editable);
        SelectComboByText(m_receiver);
    }
    // Keeps the blank entry line at the end: three stored lines become four, and with the heading
    // row the grid gets five rows.
    if (loaded.isEmpty() || loaded.last().hasStyle())
        loaded.append(TransferLine());
    m_grid->setGridRowCount(static_cast<int>(loaded.size()) + 1);
    for (int i = 0; i < loaded.size(); ++i)
        writeLine(i + 1, loaded[i]);
    m_wait->stop();
    updateTotal();
    m_barcode->setFocus(Qt::OtherFocusReason);
}

// Shared end of scanning and typing. It returns nothing, so a caller learns of a failure from the
// row's empty style cell.
void TPOS1040MForm::addProduct(int row, const ProductCodeParts& parts)
{
    bool productMissing = false;
    std::optional<TransferLine> line =
        m_store.bookProduct(parts, m_date->value(), receiverCode(), warehouseCode(), m_own, &productMissing);
    if (!line) {
        // No half-filled line stays behind.
        for (int c = 1; c <= TransferCol::LastMoved; ++c)
            m_grid->setCell(row, c, QString());
        // An unknown product empties the barcode box for the next scan; after another failure the
        // code stays there to be tried again.
        if (productMissing)
            m_barcode->clear();
        m_barcode->setFocus(Qt::OtherFocusReason);
        updateTotal();
        return;
    }
    // A line typed over keeps the numbers it is stored under.
    const TransferLine previous = lineAt(row);
    line->sendNo = previous.sendNo;
    line->sendSeq = previous.sendSeq;
    line->recvNo = previous.recvNo;
    line->recvSeq = previous.recvSeq;
    line->receiptFlag = previous.receiptFlag;
    writeLine(row, *line);
    // Filling the last row calls for a new entry line, while retyping a row further up must not
    // add one. In a grid of five rows, row 4 adds a line and row 2 does not.
    if (row == m_grid->gridRowCount() - 1)
        AddBlankLine(m_grid);
    updateTotal();
    m_barcode->clear();
}

// Puts the normalized code back into the box, so the clerk sees the code that is being looked up.
void TPOS1040MForm::scanBarcode()
{
    const ProductCodeParts parts = SplitStockProductCode(m_barcode->text(), m_services.context.barcodeLayout);
    m_barcode->setText(parts.normalized);
    // The entry line is the last one; a line the clerk has started typing
    // there is replaced by the scan.
    addProduct(m_grid->gridRowCount() - 1, parts);
}

// Last step of the lookup chain. It rebuilds the product code from the row, so style "AB12",
// colour "10" and size "95" become "AB121095", and books it just as a scan would.
bool TPOS1040MForm::sizeStep(int row)
{
    ProductCodeParts parts;
    parts.style = m_grid->cell(row, TransferCol::Style);
    parts.colour = m_grid->cell(row, TransferCol::Colour).trimmed();
    parts.size = m_grid->cell(row, TransferCol::Size).trimmed();
    parts.normalized = parts.style + parts.colour + parts.size;
    m_barcode->setText(parts.normalized);
    addProduct(row, parts);
    // An empty style means addProduct cleared the row and moved the focus to the barcode box, so
    // the focus must not be pulled back to the grid.
    if (m_grid->cell(row, TransferCol::Style).isEmpty())
        return false;
    m_grid->setFocus(Qt::OtherFocusReason);
    m_grid->setCurrent(row, TransferCol::Quantity);
    return true;
}

// The lookup chain gets the key first; a quantity is handled when the chain reports that it did
// not take it.
void TPOS1040MForm::onGridEnter(int row, int col)
{
    if (m_chain->enter(row, col))
        return;
    if (col == TransferCol::Quantity)
        quantityStep(row);
}

void TPOS1040MForm::quantityStep(int row)
{
    const std::optional<qint64> q = ParseWholeNumber(m_grid->cell(row, TransferCol::Quantity));
    if (!q) {
        m_services.messages.warning(QStringLiteral("반품수량이 정확하지 않습니다."),
                                    QStringLiteral("반품수량 오류"));
        m_grid->setCell(row, TransferCol::Quantity, QStringLiteral("0"));
        m_grid->setCurrent(row, TransferCol::Quantity);
        return;
    }
    // The number is rewritten in the grid's format, so 1200 becomes "1,200". In the last row there
    // is no line below to move to, and the cursor stays.
    m_grid->setCell(row, TransferCol::Quantity, Fixed4::fromInt(*q).format(kAmount));
    if (row + 1 < m_grid->gridRowCount())
        m_grid->setCurrent(row + 1, TransferCol::Style);
    updateTotal();
}

void TPOS1040MForm::saveSlip()
{
    // Both the status and the lines are taken before saving, because clearScreen resets them and
    // the message below still needs them.
    const bool newSlip = m_status == Status::New;
    const QList<TransferLine> current = lines();
    if (RefuseEmptySlip(m_services.messages, !StorableTransferLines(current).isEmpty()))
        return;
    QString saved;
    m_wait->start();
    const CommandOutcome outcome =
        m_store.save(m_date->value(), m_number->text(), receiverCode(), newSlip, current, &saved);
    m_wait->stop();
    // Any outcome other than Done keeps the screen as it is, so the entered lines are not lost and
    // the clerk can try again.
    if (outcome != CommandOutcome::Done)
        return;
    // The clerk is told when a new slip was stored under another number than the one on screen,
    // for example 0013 while the box gives 0012. Both are compared as four digits, so a difference
    // in form alone raises no message.
    if (newSlip && !StorableTransferLines(current).isEmpty() && saved != FourDigits(m_number->text()))
        m_services.messages.info(QStringLiteral("전표번호 %1 (으)로 저장되었습니다.").arg(saved),
                                 QStringLiteral("저장"));
    clearScreen();
}

// Passes the lines as they stand in the grid along with the slip's key. The screen is cleared when
// the store object reports Done and is otherwise left alone.
void TPOS1040MForm::deleteSlip()
{
    const CommandOutcome outcome = m_store.remove(m_date->value(), m_number->text(), receiverCode(), lines());
    if (outcome == CommandOutcome::Done)
        clearScreen();
}

void TPOS1040MForm::deleteLine()
{
    // The row count includes the headings, so a grid of two rows has a single line, which is not
    // removed.
    if (m_grid->gridRowCount() - 1 < 2)
        return;
    if (!m_services.messages.ask(QStringLiteral("현재 LINE 을 삭제합니다."), QStringLiteral("삭제 확인")))
        return;
    // The stored numbers move with their line, so every line keeps its own
    // numbers when the slip is saved again.
    RemoveGridLine(m_grid, m_grid->gridRow(), TransferCol::Count - 1);
    // If the removed row was the blank one, the last row now holds a product, and scanning would
    // overwrite it without a new entry line.
    if (!IsBlankLine(m_grid, m_grid->gridRowCount() - 1, TransferCol::Count - 1))
        AddBlankLine(m_grid);
    updateTotal();
}

} // namespace pos::stock
