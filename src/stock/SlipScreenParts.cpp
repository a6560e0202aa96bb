/*
 * Builds the header boxes, status caption, line grid and total row that slip screens share, and
 * holds the checks that keep entered lines from being dropped and empty slips from being saved.
 * The functions hand back widgets created with the form as parent, so the form owns them and the
 * screen only lays them out and connects them. LinesGuard keeps the last accepted text of each
 * watched box in m_last and compares nothing itself: a change signal leads to the question, then
 * to either the old text or the accepted step. Its own writes to a box run under m_quiet, so they
 * do not raise the question again.
 */
#include "stock/SlipScreenParts.h"

#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "stock/GridEntry.h"

#include "db/Messages.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace pos::app;

namespace pos::stock {

namespace {

const QColor kSilver(192, 192, 192);
const QColor kCurrentCell(204, 228, 247);

} // namespace

SlipBoxes MakeSlipBoxes(QWidget* form, db::Messages& messages, const SlipBoxNames& names)
{
    SlipBoxes b{};
    b.dateLabel = new QLabel(names.dateCaption, form);
    b.date = new DateEdit(form);
    b.date->setObjectName(names.dateName);
    b.date->setFixedWidth(100);
    b.date->setCheckOnLeave(&messages);
    SetCaption(b.dateLabel, b.date);
    b.calendar = new CalendarButton(b.date, form);
    b.calendar->setObjectName(names.calendarName);

    b.numberLabel = new QLabel(names.numberCaption, form);
    b.number = new QLineEdit(form);
    b.number->setObjectName(names.numberName);
    b.number->setMaxLength(4);
    b.number->setFixedWidth(60);
    SetCaption(b.numberLabel, b.number);

    b.barcodeLabel = new QLabel(names.barcodeCaption, form);
    b.barcode = new UpperLineEdit(form);
    b.barcode->setObjectName(QStringLiteral("barcode"));
    b.barcode->setFixedWidth(160);
    SetCaption(b.barcodeLabel, b.barcode);

    b.save = new QPushButton(names.saveCaption, form);
    b.save->setObjectName(QStringLiteral("saveButton"));
    b.remove = new QPushButton(QStringLiteral("삭제"), form);
    b.remove->setObjectName(QStringLiteral("deleteButton"));
    b.close = new QPushButton(QStringLiteral("  종료"), form);
    b.close->setObjectName(QStringLiteral("closeButton"));
    // Qt::TabFocus leaves out focus by mouse click, so clicking a button keeps the focus in the
    // box being edited.
    for (QPushButton* button : {b.save, b.remove, b.close})
        button->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLabel* MakeStatusCaption(QWidget* form, const QString& text, int minimumWidth)
{
    auto* caption = new QLabel(text, form);
    caption->setObjectName(QStringLiteral("statusCaption"));
    QFont big = caption->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    caption->setFont(big);
    caption->setMinimumWidth(minimumWidth);
    return caption;
}

TXStrGrid* MakeLineGrid(QWidget* form, const QString& accessibleName, int columns, int lastEntryColumn,
                        QAction** deleteLine)
{
    auto* grid = new TXStrGrid(form);
    grid->setObjectName(QStringLiteral("lines"));
    grid->setAccessibleName(accessibleName);
    grid->setGridColCount(columns);
    // Row 0 is the heading, so two rows give one line to type in.
    grid->setGridRowCount(2);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->OnGetCellColor = [grid, lastEntryColumn](int row, int col, int state, QColor& brush, QFont&,
                                                   QColor& fontColor) {
        // Returning here leaves the heading row and the number column with the colours the grid
        // passed in.
        if (row < 1 || col < 1)
            return;
        fontColor = Qt::black;
        if (col <= lastEntryColumn)
            brush = (state & TXStrGrid::Focused) && grid->hasFocus() ? kCurrentCell : QColor(Qt::white);
        else
            brush = kSilver;
    };
    *deleteLine = new QAction(QStringLiteral("한줄삭제"), form);
    (*deleteLine)->setObjectName(QStringLiteral("deleteLineAction"));
    // With this policy Qt builds the context menu from the widget's own actions, so the addAction
    // below is what puts the entry into it.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addAction(*deleteLine);
    return grid;
}

TXStrGrid* MakeSlipTotalRow(TXStrGrid* lines, QWidget* form)
{
    TXStrGrid* total = MakeTotalRow(lines, form);
    total->setObjectName(QStringLiteral("totalRow"));
    total->setAccessibleName(QStringLiteral("합  계"));
    total->OnGetCellColor = [](int row, int col, int, QColor& brush, QFont&, QColor&) {
        if (row >= 1 && col >= 1)
            brush = kSilver;
    };
    return total;
}

LinesGuard::LinesGuard(QObject* parent, db::Messages& messages, std::function<bool()> hasLines)
    : QObject(parent), m_messages(messages), m_hasLines(std::move(hasLines))
{}

bool LinesGuard::mayDrop()
{
    return !m_hasLines() || m_messages.ask(QStringLiteral("입력한 자료가 있습니다. 지우시겠습니까?"),
                                           QStringLiteral("입력 자료 확인"));
}

void LinesGuard::watch(QLineEdit* box, std::function<void()> accepted)
{
    // The starting text is stored so that a refusal of the very first change has something to go
    // back to.
    m_last.insert(box, box->text());
    connect(box, &QLineEdit::textChanged, this, [this, box, accepted](const QString& text) {
        if (m_quiet)
            return;
        // The signal comes after the box has changed, so a refusal has to write the old text back:
        // with "0003" stored and the last digit deleted, the box holds "000" and No makes it
        // "0003" again.
        if (!mayDrop()) {
            setQuietly(box, m_last.value(box));
            return;
        }
        // Stored before accepted() runs, so the new text already counts as the accepted one while
        // that step works on the boxes.
        m_last.insert(box, text);
        accepted();
    });
}

void LinesGuard::setQuietly(QLineEdit* box, const QString& text)
{
    // setText emits textChanged before it returns, so the flag needs to stand only around this
    // call.
    m_quiet = true;
    box->setText(text);
    // Read back from the box, because a QLineEdit cuts the text it is given to its maximum length.
    m_last.insert(box, box->text());
    m_quiet = false;
}

bool LinesGuard::takeNumber(QLineEdit* box, const QString& number)
{
    // The answer is taken once and used twice. With "0005" proposed and No answered, a box holding
    // "0002" keeps it, while an empty box becomes "0005"; both return false, so the caller leaves
    // the lines alone.
    const bool drop = mayDrop();
    if (drop || box->text().trimmed().isEmpty())
        setQuietly(box, number);
    box->selectAll();
    return drop;
}

bool RefuseEmptySlip(db::Messages& messages, bool hasStorableLine)
{
    if (hasStorableLine)
        return false;
    messages.warning(
        QStringLiteral("저장할 자료가 없습니다. 제품을 입력하고 저장하십시오. 저장된 전표를 지우려면 "
                       "삭제를 누르십시오."),
        QStringLiteral("저장 오류"));
    return true;
}

} // namespace pos::stock
