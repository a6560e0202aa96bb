/*
 * Runs the stock-taking screen, where a count, known by its date and number, is filled by scanning
 * or by typing into the grid. Scanned codes go through m_entry into m_sheet, which writes to the
 * same grid the clerk edits, while the grid's dataChanged signal carries changed cells back to the
 * sheet. Focus drives the number box: entering it clears the lines, after asking, and proposes a
 * number, and leaving it loads the count stored under that number. m_loadedKey remembers which
 * stored count the lines came from, so that saving can tell a replacement from a new count.
 * Several flags hold these focus handlers back while the form itself moves the focus, opens the
 * list or closes.
 */
#include "stock/TPOS1060MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "stock/GridEntry.h"
#include "stock/GridLookupChain.h"
#include "stock/SlipScreenParts.h"
#include "stock/StockText.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

const QString kAmount = QStringLiteral("#,##0");
const QString kNotConfirmed = QStringLiteral("실사미확정");
const QString kConfirmed = QStringLiteral("실사 확정");

// Tells a real move between boxes from focus lost or regained through a window switch or a popup.
// Without it, returning from another window to the number box would run enterNumber and put the
// counted lines at stake. The event must be a FocusIn or FocusOut, since the cast is unchecked;
// callers test the type first.
bool userFocusReason(const QEvent* event)
{
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

// The count's cells are the grid's own.
class GridCells : public CountCells
{
public:
    // The grid is borrowed. It is a child widget of the form, so Qt deletes it only after the
    // form's own members, this adapter among them, are gone.
    explicit GridCells(TXStrGrid* grid) : m_grid(grid) {}
    int rowCount() const override { return m_grid->gridRowCount(); }
    void setRowCount(int rows) override { m_grid->setGridRowCount(rows); }
    QString cell(int row, int col) const override { return m_grid->cell(row, col); }
    void setCell(int row, int col, const QString& text) override { m_grid->setCell(row, col, text); }

private:
    TXStrGrid* m_grid;
};

} // namespace

TPOS1060MForm::TPOS1060MForm(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_store(services)
{
    setWindowTitle(QStringLiteral("재고 실사 등록 [ POS1060M ]"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 620);

    m_status = MakeStatusCaption(this, kNotConfirmed, 160);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("saveProgress"));
    m_progress->setAccessibleName(QStringLiteral("저장 진행"));
    m_progress->setTextVisible(true);
    m_progress->hide();

    const SlipBoxes boxes =
        MakeSlipBoxes(this, m_services.messages,
                      {QStringLiteral("실 사 일 자"), QStringLiteral("countDate"),
                       QStringLiteral("countCalendar"), QStringLiteral("실 사 번 호"),
                       QStringLiteral("countNumber"), QStringLiteral("바코드 입력"), QStringLiteral("등록")});
    m_date = boxes.date;
    m_calendar = boxes.calendar;
    m_number = boxes.number;
    m_barcode = boxes.barcode;
    m_save = boxes.save;
    m_delete = boxes.remove;
    m_close = boxes.close;
    m_listButton = new QToolButton(this);
    m_listButton->setObjectName(QStringLiteral("countListButton"));
    m_listButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_listButton->setAccessibleName(QStringLiteral("목록"));
    m_listButton->setToolTip(QStringLiteral("목록"));
    // A click keeps the focus where it is: the list, not the number box's leave check, follows.
    m_listButton->setFocusPolicy(Qt::TabFocus);

    // Tab goes through the boxes in the order they are shown.
    QWidget::setTabOrder(m_number, m_listButton);
    QWidget::setTabOrder(m_listButton, m_barcode);

    auto* top = new QHBoxLayout;
    top->addWidget(m_status);
    top->addWidget(m_progress, 1);
    auto* header = new QHBoxLayout;
    header->addWidget(boxes.dateLabel);
    header->addWidget(m_date);
    header->addWidget(m_calendar);
    header->addSpacing(12);
    header->addWidget(boxes.numberLabel);
    header->addWidget(m_number);
    header->addWidget(m_listButton);
    header->addSpacing(12);
    header->addWidget(boxes.barcodeLabel);
    header->addWidget(m_barcode);
    header->addStretch(1);
    header->addWidget(m_save);
    header->addWidget(m_delete);
    header->addWidget(m_close);

    m_grid = MakeLineGrid(this, QStringLiteral("실사 내역"), CountCol::Count, CountCol::Price, &m_deleteLine);
    m_grid->setHCol({"No.", "품번", "색상", "사이즈", "수량", "판매단가", "판매금액"});
    m_grid->setAlignCenterCols({"1", "2", "3"});
    m_grid->setAlignRightCols({"4", "5", "6", "7"});
    for (int c = 0; c < CountCol::Count; ++c)
        m_grid->setGridColWidth(c, 90);

    m_total = MakeSlipTotalRow(m_grid, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_total);

    // Built from the inside out: the sheet works on the cells and the entry works on the sheet.
    // All three must exist before the signals below are connected, because the handlers use
    // m_sheet without checking it.
    m_cells = std::make_unique<GridCells>(m_grid);
    m_sheet = std::make_unique<CountSheet>(*m_cells);
    m_sheet->reset();
    m_entry = std::make_unique<CountEntry>(m_services, *m_sheet);

    m_gridEntry = new GridEntry(
        m_grid, {CountCol::Style, CountCol::Colour, CountCol::Size, CountCol::Quantity, CountCol::Price});
    m_chain = new GridLookupChain(m_grid, m_services.session, m_services.messages, StockScreen::StockTaking);
    // Only the row and the single flag are passed on. The candidates and the chosen index are not
    // needed, because sizeStep reads style, colour and size back from the grid's cells.
    m_chain->setSizeStep(
        [this](int row, const CandidateSet&, int, bool single) { return sizeStep(row, single); });
    m_countList = new PickList(this);
    m_countList->setObjectName(QStringLiteral("countList"));
    m_countList->setAccessibleName(QStringLiteral("실사 목록"));

    // Whatever changes a line's cells (typing, the lookup chain) reaches the
    // sheet's index and totals.
    connect(m_grid->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // The sheet writes into this same grid, so its own changes raise the signal too.
                // Skipping them while it is quiet keeps it from being called back in the middle of
                // an update.
                if (m_sheet->quiet())
                    return;
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
                    m_sheet->refresh(r + 1);
            });
    connect(m_gridEntry, &GridEntry::enterPressed, this, &TPOS1060MForm::onGridEnter);
    // Backspace in style, colour or size clears through the sheet instead of just editing text, so
    // the totals can be shown again at once. Quantity and price are left out of the range and keep
    // plain editing.
    connect(m_grid, &TXStrGrid::gridKeyPressed, this, [this](QKeyEvent* event) {
        const int col = m_grid->gridCol();
        const int row = m_grid->gridRow();
        if (event->key() == Qt::Key_Backspace && row >= 1 && col >= CountCol::Style &&
            col <= CountCol::Size) {
            m_sheet->clearFrom(row, col);
            showTotals();
        }
    });
    // Enter in the date box moves the focus with a reason that userFocusReason accepts, so the
    // event filter runs enterNumber. Enter in the number box likewise triggers leaveNumber, which
    // loads the count.
    connect(m_date, &DateEdit::enterPressed, this, [this]() { m_number->setFocus(Qt::TabFocusReason); });
    connect(m_number, &QLineEdit::returnPressed, this, [this]() { m_barcode->setFocus(Qt::TabFocusReason); });
    connect(m_barcode, &QLineEdit::returnPressed, this, &TPOS1060MForm::scanBarcode);
    connect(m_listButton, &QToolButton::clicked, this, &TPOS1060MForm::openCountList);
    connect(m_countList, &PickList::chosen, this, [this](int index) {
        m_number->setText(m_countList->candidates().value(index, QStringLiteral("실사번호")));
        // Tells enterNumber to keep the picked number instead of proposing a new one, so it must
        // be set before either branch below.
        m_fromList = true;
        // Setting the focus on a box that already has it raises no FocusIn event, so in that case
        // enterNumber is called directly.
        if (m_number->hasFocus())
            enterNumber();
        else
            m_number->setFocus(Qt::OtherFocusReason);
    });
    connect(m_save, &QPushButton::clicked, this, &TPOS1060MForm::saveCount);
    connect(m_delete, &QPushButton::clicked, this, &TPOS1060MForm::deleteCount);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_deleteLine, &QAction::triggered, this, &TPOS1060MForm::deleteLine);
    m_number->installEventFilter(this);
    m_barcode->installEventFilter(this);

    setConfirmed(false);
    m_date->setValue(m_services.context.WorkDate);
    emptyTotals();
    m_date->setFocus();
}

// Members such as the sheet are destroyed before the child widgets, which go in the base class
// destructor. A dataChanged from the dying grid would then reach a sheet that no longer exists,
// hence the explicit disconnect.
TPOS1060MForm::~TPOS1060MForm()
{
    // The grid goes with the widgets; nothing may reach the sheet meanwhile.
    m_closing = true;
    disconnect(m_grid->model(), nullptr, this, nullptr);
}

void TPOS1060MForm::readError(const QString& error)
{
    m_services.messages.error(error, QStringLiteral("오류"));
}

// Keeps the flag and the caption in step. The flag is also handed to the store on saving and
// deleting, so it should not be set on its own.
void TPOS1060MForm::setConfirmed(bool confirmed)
{
    m_confirmed = confirmed;
    m_status->setText(confirmed ? kConfirmed : kNotConfirmed);
}

// True while the date and number boxes still name the count whose lines were loaded. Changing
// either one breaks the match, and the save then goes out as a new count. Both sides pass the
// number through FourDigits, so they are compared in the same form.
bool TPOS1060MForm::replacesStored() const
{
    return !m_loadedKey.isEmpty() &&
           m_loadedKey == m_date->value() + QLatin1Char('/') + FourDigits(m_number->text());
}

// The dataChanged handler updates the sheet but not this row, so code that changes quantities or
// amounts calls this afterwards.
void TPOS1060MForm::showTotals()
{
    m_total->setCell(1, CountCol::Quantity, m_sheet->totalQuantity().format(kAmount));
    m_total->setCell(1, CountCol::Amount, m_sheet->totalAmount().format(kAmount));
}

void TPOS1060MForm::emptyTotals()
{
    m_total->setCell(1, CountCol::Quantity, QString());
    m_total->setCell(1, CountCol::Amount, QString());
}

// Only watches: events are passed on to the base class and never swallowed here. Leaving the
// number box is ignored while the pick list opens, because the clerk is then still choosing a
// number.
bool TPOS1060MForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_number && !m_restoringNumber && !m_closing) {
        if (event->type() == QEvent::FocusIn && userFocusReason(event))
            enterNumber();
        else if (event->type() == QEvent::FocusOut && userFocusReason(event) && !m_openingList)
            leaveNumber();
    } else if (watched == m_barcode && event->type() == QEvent::FocusIn && userFocusReason(event)) {
        checkBarcodeEntry();
    }
    return QWidget::eventFilter(watched, event);
}

// saveCount processes events while it writes, so a close request can arrive in the middle of it.
// It is refused, since the running save still uses the sheet and the progress bar. Otherwise
// m_closing is set before the base class call, so focus changes during closing do not load a count
// or raise a warning.
void TPOS1060MForm::closeEvent(QCloseEvent* event)
{
    if (m_saving) {
        event->ignore();
        return;
    }
    m_closing = true;
    QWidget::closeEvent(event);
}

// A line counts once it has a style, so the blank line waiting for input does not make the sheet
// count as filled.
bool TPOS1060MForm::hasLines() const
{
    for (int row = 1; row <= m_sheet->lastRow(); ++row)
        if (m_sheet->hasStyle(row))
            return true;
    return false;
}

void TPOS1060MForm::enterNumber()
{
    if (!m_guard) {
        m_guard = new LinesGuard(this, m_services.messages, [this]() { return hasLines(); });
    }
    // The lines counted so far go only once the clerk agreed; kept, they
    // take the proposed number when they have none yet.
    if (!m_guard->mayDrop()) {
        // Dropped here as well, or the next visit to the box would mistake its number for one
        // picked from the list.
        m_fromList = false;
        if (m_number->text().trimmed().isEmpty()) {
            QString number;
            QString error;
            if (m_store.nextNumber(m_date->value(), &number, &error))
                m_number->setText(number);
        }
        m_number->selectAll();
        return;
    }
    // The key goes together with the lines: whatever is counted next no longer comes from the
    // stored count and must not be saved as its replacement.
    m_sheet->reset();
    m_loadedKey.clear();
    m_barcode->clear();
    showTotals();
    // The picked number stays in the box with an empty sheet. Its lines are read when the focus
    // leaves the box.
    if (m_fromList) {
        m_fromList = false;
        return;
    }
    // Emptied before the store is asked, so after a failure no old number remains and
    // checkBarcodeEntry turns scans away until one is entered.
    m_number->clear();
    QString number;
    QString error;
    if (!m_store.nextNumber(m_date->value(), &number, &error)) {
        readError(error);
        return;
    }
    m_number->setText(number);
    m_number->selectAll();
}

void TPOS1060MForm::leaveNumber()
{
    if (IsCountNumberValid(m_number->text())) {
        loadCount();
        return;
    }
    m_number->clear();
    // Giving the focus back raises a FocusIn, which without this flag would run enterNumber and
    // replace the empty box with a proposed number.
    m_restoringNumber = true;
    m_number->setFocus(Qt::OtherFocusReason);
    m_restoringNumber = false;
    m_services.messages.warning(QStringLiteral("전표번호를 확인해주세요."), QStringLiteral("제품정보 오류"));
}

// Shows the stored count for the date and number in the boxes. The status falls back to
// unconfirmed before the read, so a failed read cannot leave the previous count's confirmed state,
// though the lines and the key then stay as they were.
void TPOS1060MForm::loadCount()
{
    setConfirmed(false);
    StockCountStore::LoadResult loaded;
    QString error;
    if (!m_store.load(m_date->value(), m_number->text(), &loaded, &error)) {
        readError(error);
        return;
    }
    // No stored lines means a new count: the sheet starts blank and without a key, so
    // replacesStored() answers false.
    if (loaded.lines.isEmpty()) {
        m_sheet->reset();
        m_loadedKey.clear();
    } else {
        m_sheet->setLoaded(loaded.lines);
        m_loadedKey = m_date->value() + QLatin1Char('/') + FourDigits(m_number->text());
    }
    setConfirmed(loaded.confirmed);
    showTotals();
}

// Runs on entering the barcode box and again on each scan, since a box may have been emptied in
// between. The focus goes to the date even if just the number is missing, and Enter from there
// leads on to the number.
bool TPOS1060MForm::checkBarcodeEntry()
{
    if (m_date->isComplete() && !m_number->text().trimmed().isEmpty())
        return true;
    m_date->setFocus(Qt::OtherFocusReason);
    m_services.messages.warning(QStringLiteral("먼저 실사일자,실사번호를 입력 하십시요."),
                                QStringLiteral("정보 오류"));
    return false;
}

void TPOS1060MForm::openCountList()
{
    QList<CountListRow> rows;
    QString error;
    if (!m_store.list(m_date->value(), &rows, &error)) {
        readError(error);
        return;
    }
    CandidateSet candidates;
    candidates.columns =
        QStringList{QStringLiteral("실사일자"), QStringLiteral("실사번호"), QStringLiteral("실사수량")};
    // The chosen handler fetches the number under this same heading, so the text here, in the
    // columns and in that handler must stay identical.
    candidates.valueColumn = QStringLiteral("실사번호");
    for (const CountListRow& r : std::as_const(rows))
        candidates.rows.append({r.date, r.number, r.quantity.format(kAmount)});
    // Opening the list can take the focus from the number box. The flag keeps that from running
    // leaveNumber, which would load or reject a number the clerk is about to replace.
    m_openingList = true;
    m_countList->open(candidates, m_grid, 1, CountCol::Style);
    m_openingList = false;
}

// Settles the barcode box after an entry. An unknown code is cleared for the next scan, while a
// code without a price or a failed entry stays readable in the box. Merged and added lines both
// end with new totals and an empty box.
void TPOS1060MForm::handleScan(const CountEntry::Result& result, bool gridMode)
{
    m_barcode->setText(result.normalized);
    switch (result.outcome) {
    case CountEntry::Outcome::NotFound:
        m_barcode->clear();
        m_barcode->setFocus(Qt::OtherFocusReason);
        return;
    case CountEntry::Outcome::NoPrice:
        m_barcode->setFocus(Qt::OtherFocusReason);
        showTotals();
        return;
    case CountEntry::Outcome::Failed:
        return;
    case CountEntry::Outcome::Merged:
        break;
    case CountEntry::Outcome::Added:
        // After a scan the cursor follows the new line. In grid mode it is left alone, because the
        // clerk is already working in a line there.
        if (!gridMode)
            m_grid->setCurrent(m_sheet->lastRow(), CountCol::Style);
        break;
    }
    showTotals();
    m_barcode->clear();
}

void TPOS1060MForm::scanBarcode()
{
    if (!checkBarcodeEntry())
        return;
    handleScan(m_entry->add(m_barcode->text()), false);
}

// Turns a typed line into a scan: style A100, colour BK and size 95 become the code A100BK95,
// entered for that row. Cells are trimmed only when single is set; otherwise their spaces stay
// part of the code. A result merged into an existing line returns false, just like a failure.
bool TPOS1060MForm::sizeStep(int row, bool single)
{
    QString style = m_grid->cell(row, CountCol::Style);
    QString colour = m_grid->cell(row, CountCol::Colour);
    QString size = m_grid->cell(row, CountCol::Size);
    if (single) {
        style = style.trimmed();
        colour = colour.trimmed();
        size = size.trimmed();
    }
    m_barcode->setText(style + colour + size);
    const CountEntry::Result result = m_entry->add(m_barcode->text(), row);
    handleScan(result, true);
    return result.outcome == CountEntry::Outcome::Added;
}

void TPOS1060MForm::onGridEnter(int row, int col)
{
    if (row < 1)
        return;
    // The lookup chain gets Enter first, and the steps below see only what it did not handle.
    if (m_chain->enter(row, col))
        return;
    if (col == CountCol::Quantity || col == CountCol::Price) {
        correctionStep(row, col);
    } else if (col == CountCol::Amount) {
        // Enter on the amount opens a new line only from the last row and only if that row has an
        // amount, so repeated Enter cannot pile up blank lines.
        if (row == m_sheet->lastRow() && !m_grid->cell(row, CountCol::Amount).trimmed().isEmpty()) {
            const int added = m_sheet->addBlankLine();
            m_grid->setCurrent(added, CountCol::Style);
        }
    }
}

void TPOS1060MForm::correctionStep(int row, int col)
{
    const bool quantity = col == CountCol::Quantity;
    // Judged before the cell is overwritten, because the result also decides where the cursor
    // goes: an unreadable entry becomes 0 and the cursor stays for another try.
    const bool whole = ParseWholeNumberLoose(m_grid->cell(row, col)).has_value();
    if (!whole) {
        m_services.messages.warning(quantity ? QStringLiteral("실사수량이 정확하지 않습니다.")
                                             : QStringLiteral("제품단가 정확하지 않습니다."),
                                    quantity ? QStringLiteral("재고수량 오류")
                                             : QStringLiteral("재고단가 오류"));
        m_grid->setCell(row, col, QStringLiteral("0"));
    }
    m_sheet->recomputeAmount(row);
    // Relies on quantity, price and amount standing side by side: a good quantity in column 4
    // leads to the price in 5, and a good price to the amount in 6, where Enter can open the next
    // line.
    m_grid->setCurrent(row, whole ? col + 1 : col);
    showTotals();
}

// Returns the form to its starting state after a save or a delete went through. The key must go
// with the lines, or the next count could pass for a replacement of this one. The totals are
// blanked instead of shown as zero.
void TPOS1060MForm::clearAfterWrite()
{
    m_sheet->reset();
    m_loadedKey.clear();
    m_barcode->clear();
    m_restoringNumber = true;
    m_number->clear();
    m_restoringNumber = false;
    m_date->setFocus(Qt::OtherFocusReason);
    m_progress->hide();
    emptyTotals();
}

void TPOS1060MForm::saveCount()
{
    // Events are processed during the save, so a second call could start while the first is still
    // writing.
    if (m_saving)
        return;
    if (RefuseEmptySlip(m_services.messages, hasLines()))
        return;
    m_saving = true;
    // The upper limit is at least 1, because a progress bar with the range 0 to 0 shows a busy
    // animation instead of progress.
    m_progress->setRange(0, std::max(1, m_sheet->lastRow()));
    m_progress->setValue(0);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    QString stored;
    // Taken before the save and in stored form, so it can be compared with the number the store
    // reports back.
    const QString asked = StoredCountNumber(m_number->text());
    const CommandOutcome outcome =
        m_store.save(m_date->value(), m_number->text(), replacesStored(), m_confirmed, *m_sheet, &stored,
                     [this, &sinceRepaint](int done, int) {
                         // The bar appears once the checks passed and the
                         // writing starts: a refused save never shows it.
                         if (m_progress->isHidden()) {
                             m_progress->show();
                             m_progress->repaint();
                         }
                         m_progress->setValue(done);
                         // The window keeps painting while a long count goes out;
                         // the clerk's keys and clicks wait for the end.
                         if (sinceRepaint.elapsed() >= 40) {
                             QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                             sinceRepaint.restart();
                         }
                     });
    m_progress->hide();
    m_saving = false;
    // Anything but Done leaves the lines, the number and the key in place, so the clerk can
    // correct and save again.
    if (outcome != CommandOutcome::Done)
        return;
    if (stored != asked)
        m_services.messages.info(
            QStringLiteral("실사번호 %1 은(는) 다른 곳에서 먼저 저장되어 실사번호 %2 (으)로 저장하였습니다.")
                .arg(asked, stored),
            QStringLiteral("실사번호 변경"));
    clearAfterWrite();
}

void TPOS1060MForm::deleteCount()
{
    const CommandOutcome outcome = m_store.remove(m_date->value(), m_number->text(), m_confirmed);
    emptyTotals();
    if (outcome == CommandOutcome::Done)
        clearAfterWrite();
}

void TPOS1060MForm::deleteLine()
{
    if (!m_services.messages.ask(QStringLiteral("현재 LINE 을 삭제합니다."), QStringLiteral("삭제 확인")))
        return;
    // Without a current line the grid's row may lie below 1; it is raised to 1 so the heading row
    // is not the target.
    const int row = std::max(1, m_grid->gridRow());
    m_sheet->deleteLine(row);
    showTotals();
}

} // namespace pos::stock
