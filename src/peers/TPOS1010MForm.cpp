/*
 * Shows a day's peer-brand amounts in a grid, one row per followed brand and one column per sale
 * type, and saves the whole day at once. loadDate() fills the rows and keeps each brand's code in
 * a zero-width column, which later ties amounts and saves to the row. Enter, whether pressed in a
 * cell editor or on the grid itself, ends in enterOnCell(), which tidies the cell, moves on and
 * renews the totals. The grid's texts are the only store of unsaved input: save() reads them back,
 * checks them, writes them and loads the day again.
 */
#include "peers/TPOS1010MForm.h"

#include "app/AppServices.h"
#include "app/RegistrationLimit.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>

using namespace pos::db;
using namespace pos::app;

namespace pos::peers {

namespace {

const QColor kSilver(192, 192, 192);
const QColor kCurrentCell(204, 228, 247);

bool isAmountColumn(int col)
{
    return col >= TPOS1010MForm::FirstAmount && col <= TPOS1010MForm::LastAmount;
}

// Amount cells take the digits and '-' only; any other typed character,
// Backspace included, is dropped. Keys that type nothing (Enter, Delete,
// the arrows) pass.
bool refusedAmountKey(const QKeyEvent* event)
{
    // Backspace carries a control character as its text, which the printable test below would let
    // through, so it is caught first.
    if (event->key() == Qt::Key_Backspace)
        return true;
    const QString text = event->text();
    if (text.isEmpty() || !text[0].isPrint())
        return false;
    // isDigit() also accepts the digits of other scripts; the limit of 128 keeps to ASCII 0 to 9.
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('-'))
            return true;
    return false;
}

// Opens an editor in the amount columns only; Enter in the editor puts its
// text into the cell and hands the cell to the screen.
class PeerAmountDelegate : public QStyledItemDelegate
{
public:
    PeerAmountDelegate(TXStrGrid* grid, std::function<void(int, int)> onEnter)
        : QStyledItemDelegate(grid), m_grid(grid), m_onEnter(std::move(onEnter))
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_grid->paintIndex(painter, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        // The model counts from 0 without the heading row and column, while the grid counts them
        // in: model column 2 is grid column 3.
        const int col = index.column() + 1;
        if (!isAmountColumn(col))
            return nullptr;
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor->setAccessibleName(m_grid->cell(0, col));
        // The event filter receives only the editor, not its index, so the cell is remembered
        // here; the members are mutable because this method is const.
        m_editRow = index.row() + 1;
        m_editCol = col;
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (refusedAmountKey(key))
                return true;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (auto* editor = qobject_cast<QWidget*>(object)) {
                    // Copied before the signals go out, so the callback gets the cell being left
                    // even if another editor opens meanwhile. The commit must come before the
                    // callback, which reads the text from the grid. Returning true keeps the base
                    // class from handling the same Enter again.
                    const int row = m_editRow;
                    const int col = m_editCol;
                    emit commitData(editor);
                    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                    m_onEnter(row, col);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TXStrGrid* m_grid;
    std::function<void(int, int)> m_onEnter;
    mutable int m_editRow = -1;
    mutable int m_editCol = -1;
};

} // namespace

TPOS1010MForm::TPOS1010MForm(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("TPOS1010MForm"));
    setWindowTitle(QStringLiteral("동업계 매출등록 [ POS1010M ]"));
    // Closing deletes the form, so it has to be created with new, and pointers to it are invalid
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 480);

    auto* dateLabel = new QLabel(QStringLiteral("매출등록일자"), this);
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("salesDate"));
    m_date->setFixedWidth(100);
    m_date->setCheckOnLeave(&m_services.messages);
    SetCaption(dateLabel, m_date);
    m_calendar = new CalendarButton(m_date, this);
    m_calendar->setObjectName(QStringLiteral("salesCalendar"));

    m_save = new QPushButton(QStringLiteral("등록"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_close = new QPushButton(QStringLiteral("  종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAccessibleName(QStringLiteral("종료"));
    for (QPushButton* b : {m_save, m_close}) {
        b->setAutoDefault(false);
        // A click does not first run the date box's leave check.
        b->setFocusPolicy(Qt::TabFocus);
    }

    m_grid = new TXStrGrid(this);
    m_grid->setObjectName(QStringLiteral("amounts"));
    m_grid->setAccessibleName(QStringLiteral("동업계 매출"));
    m_grid->setGridColCount(Col::Count);
    m_grid->setGridRowCount(2);
    m_grid->setHCol({QStringLiteral("No."), QStringLiteral("브랜드명"), QStringLiteral("합계"),
                     QStringLiteral("정상"), QStringLiteral("할인"), QStringLiteral("가격인하"),
                     QStringLiteral("균일"), QStringLiteral("기타"), QString(),
                     QStringLiteral("브랜드코드")});
    m_grid->setAlignRightCols({"2", "3", "4", "5", "6", "7"});
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The two zero widths hide the blank column and the brand code; the code must stay in the row
    // because loadDate() and rows() look it up there.
    const int widths[] = {40, 150, 100, 90, 90, 90, 90, 90, 0, 0};
    for (int c = 0; c < Col::Count; ++c)
        m_grid->setGridColWidth(c, widths[c]);
    // Heading cells keep their own colours. Silver marks the columns that take no typing, and the
    // current amount cell is highlighted only while the grid has the keyboard focus.
    m_grid->OnGetCellColor = [this](int row, int col, int state, QColor& brush, QFont&, QColor& fontColor) {
        if (row < 1 || col < 1)
            return;
        fontColor = Qt::black;
        if (!isAmountColumn(col))
            brush = kSilver;
        else
            brush = (state & TXStrGrid::Focused) && m_grid->hasFocus() ? kCurrentCell : QColor(Qt::white);
    };
    m_grid->setItemDelegate(
        new PeerAmountDelegate(m_grid, [this](int row, int col) { enterOnCell(row, col); }));
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed);
    // The filter sees a key before the grid does, so a refused character cannot open an editor
    // through AnyKeyPressed.
    m_grid->installEventFilter(this);

    auto* header = new QHBoxLayout;
    header->addWidget(dateLabel);
    header->addWidget(m_date);
    header->addWidget(m_calendar);
    header->addStretch(1);
    header->addWidget(m_save);
    header->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);

    // An incomplete date is ignored without a message. Row 1 can be made current even when no
    // brand is followed, since loadDate() keeps one blank row.
    connect(m_date, &DateEdit::enterPressed, this, [this] {
        if (!m_date->isComplete())
            return;
        loadDate(m_date->value());
        m_grid->setFocus(Qt::OtherFocusReason);
        m_grid->setCurrent(1, Col::FirstAmount);
    });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    loadDate(m_services.context.WorkDate);
    m_date->setValue(m_services.context.WorkDate);
    m_date->setFocus();
}

// Handles keys while no editor is open; during typing the delegate's own filter meets them first.
// Enter is consumed here so that the grid does not act on it as well.
bool TPOS1010MForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (refusedAmountKey(key))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            enterOnCell(m_grid->gridRow(), m_grid->gridCol());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPOS1010MForm::loadDate(const QString& date)
{
    // Cleared before the queries, so a failed load leaves blank names and zeros instead of another
    // day's amounts under the new date.
    for (int r = 1; r < m_grid->gridRowCount(); ++r) {
        m_grid->setCell(r, Col::BrandName, QString());
        m_grid->setCell(r, Col::BrandCode, QString());
        for (int c = Col::Total; c <= Col::LastAmount; ++c)
            m_grid->setCell(r, c, QStringLiteral("0"));
    }
    QList<PeerBrand> brands;
    QList<PeerDayAmounts> amounts;
    QString error;
    // The second query is skipped when the first fails, so the error text shown belongs to the
    // query that stopped the load.
    if (!LoadFollowedBrands(m_services.session, m_services.context.StoreCode, &brands, &error) ||
        !LoadPeerAmounts(m_services.session, m_services.context.StoreCode, date, &amounts, &error)) {
        m_services.messages.error(error, QStringLiteral("오류"));
        return;
    }
    // Without followed brands one blank row stays, so the grid never shows
    // rows of an earlier list.
    m_grid->setGridRowCount(std::max<int>(1, static_cast<int>(brands.size())) + 1);
    // Row 0 holds the headings, so brand i goes to row i + 1: three brands make four grid rows.
    // Each starts with zeros, and only brands with recorded amounts are overwritten further down.
    for (int i = 0; i < brands.size(); ++i) {
        const int row = i + 1;
        m_grid->setCell(row, Col::No, QString::number(row));
        m_grid->setCell(row, Col::BrandName, brands[i].name);
        for (int c = Col::Total; c <= Col::LastAmount; ++c)
            m_grid->setCell(row, c, QStringLiteral("0"));
        m_grid->setCell(row, Col::BrandCode, brands[i].code);
    }
    if (brands.isEmpty())
        m_grid->setCell(1, Col::No, QStringLiteral("1"));
    // Amounts of brands the store no longer follows have no row and are not shown.
    for (const PeerDayAmounts& a : std::as_const(amounts)) {
        int found = -1;
        for (int r = 1; r < m_grid->gridRowCount(); ++r)
            if (m_grid->cell(r, Col::BrandCode) == a.code)
                found = r;
        if (found < 0)
            continue;
        // The total comes with the loaded amounts; recomputeTotals() replaces it once the clerk
        // presses Enter on an amount.
        m_grid->setCell(found, Col::Total, FormatAmount(a.total));
        for (int t = 0; t < kSaleTypes; ++t)
            m_grid->setCell(found, Col::FirstAmount + t, FormatAmount(a.amounts[t]));
    }
}

// Enter outside the amount columns jumps to the row's first amount. On an amount, the text is read
// and written back formatted: "1234" becomes "1,234", while "12-3" is no number and becomes "0".
// The cursor then goes to the next sale type, from the last type to the first of the next row, and
// stays put on the grid's last amount.
void TPOS1010MForm::enterOnCell(int row, int col)
{
    if (row < 1)
        return;
    if (!isAmountColumn(col)) {
        m_grid->setCurrent(row, Col::FirstAmount);
        return;
    }
    m_grid->setCell(row, col, FormatAmount(ReadAmountCell(m_grid->cell(row, col))));
    if (col < Col::LastAmount)
        m_grid->setCurrent(row, col + 1);
    else if (row < m_grid->gridRowCount() - 1)
        m_grid->setCurrent(row + 1, Col::FirstAmount);
    recomputeTotals();
}

void TPOS1010MForm::recomputeTotals()
{
    for (int r = 1; r < m_grid->gridRowCount(); ++r) {
        // Summed in 64 bits because five 32-bit amounts can reach 10,737,418,235, beyond what 32
        // bits hold. The total is for display only: rows() does not pass it on.
        qint64 total = 0;
        for (int c = Col::FirstAmount; c <= Col::LastAmount; ++c)
            total += ReadAmountCell(m_grid->cell(r, c));
        m_grid->setCell(r, Col::Total, FormatAmount(total));
    }
}

// Hands over the cell texts unconverted, so that CollectPeerAmounts() can refuse a bad one;
// ReadAmountCell() would turn it into 0. Entry i is grid row i + 1, which save() relies on to find
// a refused cell.
QList<PeerSalesRow> TPOS1010MForm::rows() const
{
    QList<PeerSalesRow> out;
    for (int r = 1; r < m_grid->gridRowCount(); ++r) {
        PeerSalesRow row;
        row.brandCode = m_grid->cell(r, Col::BrandCode);
        for (int t = 0; t < kSaleTypes; ++t)
            row.cells[t] = m_grid->cell(r, Col::FirstAmount + t);
        out.append(row);
    }
    return out;
}

// Date, amounts and registration limit are checked in that order, and nothing is written unless
// all three pass. The save button takes no focus on a click, so an open editor has to be left
// explicitly before the cells are read.
SaveOutcome TPOS1010MForm::save()
{
    // An amount still being typed counts: leaving its editor puts it into the cell.
    if (QWidget* editing = QApplication::focusWidget();
        editing && editing->parentWidget() == m_grid->viewport())
        m_grid->setFocus(Qt::OtherFocusReason);
    const QString date = m_date->value();
    // A complete date can still be impossible: 20240231 has all its digits but is not a day of the
    // calendar.
    if (!m_date->isComplete() || !QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid()) {
        m_services.messages.error(QStringLiteral("[*] 잘못된 날짜입니다."), QStringLiteral("입력오류"));
        m_date->setFocus(Qt::OtherFocusReason);
        return SaveOutcome::Refused;
    }
    const PeerAmountRows collected = CollectPeerAmounts(rows());
    if (!collected.ok()) {
        m_services.messages.error(QStringLiteral("금액은 0 이상의 정수로 입력하십시요."),
                                  QStringLiteral("입력오류"));
        m_grid->setFocus(Qt::OtherFocusReason);
        // Turns the indexes back into a grid cell: badRow 2 with badType 1 is grid row 3, second
        // amount column.
        m_grid->setCurrent(collected.badRow + 1, Col::FirstAmount + collected.badType);
        return SaveOutcome::Refused;
    }
    // A day before the closing date stays as it is, as the server holds it too.
    if (!CheckRegistrationLimit(date, m_services.context, m_services.messages))
        return SaveOutcome::Refused;
    PeerSalesStore store(m_services.session, m_services.messages, m_services.context.StoreCode);
    const SaveOutcome outcome = store.saveDate(date, collected.amounts);
    // A failed save has already been reported by PeerSalesStore, so only success gets a message
    // here. The grid then keeps what was typed; after success the day is read back, so the screen
    // shows what the database holds.
    if (outcome == SaveOutcome::Done) {
        m_services.messages.info(kSaveDone, QStringLiteral("저장 완료"));
        loadDate(date);
    }
    return outcome;
}

} // namespace pos::peers
