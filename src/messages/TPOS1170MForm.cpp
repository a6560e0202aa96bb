/*
 * Shows the messages sent to the signed-on store in two grids, the messages on the left and the
 * lines of one of them on the right. Enter in the date box fills the left grid, Enter or a
 * double-click on a row fills the right one, and deleting works on the left grid's current row.
 * The left grid's cells are also the data: the sender and the date are read back from their text
 * to build the message key. After a successful delete the right grid is cleared and the list is
 * read again.
 */
#include "messages/TPOS1170MForm.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pos::db;
using namespace pos::app;

namespace pos::messages {

namespace {

// Leaves the header and one blank row. The blank row has an empty date cell, which showMessage()
// and remove() take to mean that there is no message here.
void clearToOneRow(TXStrGrid* grid)
{
    ClearGridFrom(grid, 1, 0);
    grid->setGridRowCount(2);
}

} // namespace

TPOS1170MForm::TPOS1170MForm(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("TPOS1170MForm"));
    setWindowTitle(QStringLiteral("받은 메세지 확인 [ POS1170M ]"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 460);

    auto* dateLabel = new QLabel(QStringLiteral("보낸 일자"), this);
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("fromDate"));
    m_date->setFixedWidth(100);
    m_date->setCheckOnLeave(&m_services.messages);
    SetCaption(dateLabel, m_date);
    m_calendar = new CalendarButton(m_date, this);
    m_calendar->setObjectName(QStringLiteral("fromCalendar"));

    m_delete = new QPushButton(QStringLiteral("삭제"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_close = new QPushButton(QStringLiteral("종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton* b : {m_delete, m_close}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
    }

    m_list = new TXStrGrid(this);
    m_list->setObjectName(QStringLiteral("received"));
    m_list->setAccessibleName(QStringLiteral("받은 메세지"));
    m_list->setGridColCount(3);
    m_list->setGridRowCount(2);
    m_list->setHCol({QStringLiteral("No."), QStringLiteral("일자"), QStringLiteral("매장")});
    // Columns count from 0 and are given as text, so "1" is the date column.
    m_list->setAlignCenterCols({QStringLiteral("1")});
    m_list->setGridColWidth(0, 40);
    m_list->setGridColWidth(1, 90);
    m_list->setGridColWidth(2, 160);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->installEventFilter(this);

    // The lines are shown, not edited: nothing here would save them.
    m_lines = new TXStrGrid(this);
    m_lines->setObjectName(QStringLiteral("messageLines"));
    m_lines->setAccessibleName(QStringLiteral("메세지 내용"));
    m_lines->setGridColCount(2);
    m_lines->setGridRowCount(2);
    m_lines->setHCol({QStringLiteral("No."), QStringLiteral("메세지")});
    m_lines->setGridColWidth(0, 40);
    m_lines->setGridColWidth(1, 380);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* header = new QHBoxLayout;
    header->addWidget(dateLabel);
    header->addWidget(m_date);
    header->addWidget(m_calendar);
    header->addStretch(1);
    header->addWidget(m_delete);
    header->addWidget(m_close);
    auto* grids = new QHBoxLayout;
    grids->addWidget(m_list, 2);
    grids->addWidget(m_lines, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(grids, 1);

    connect(m_date, &DateEdit::enterPressed, this, &TPOS1170MForm::listReceived);
    // The signal counts rows without the header, while the grid's own methods count the header as
    // row 0. A double-click on the first message arrives as 0 and has to show row 1.
    connect(m_list, &TXStrGrid::cellDoubleClicked, this, [this](int row, int) { showMessage(row + 1); });
    connect(m_delete, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // The date is only filled in here; the list stays blank until Enter is pressed in the box.
    m_date->setValue(m_services.context.WorkDate);
    m_date->setFocus();
}

// Only the list is watched, as Enter has no command in the lines grid. Returning true keeps the
// table from handling the key as well.
bool TPOS1170MForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            showMessage(m_list->gridRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPOS1170MForm::listReceived()
{
    // Clearing comes first, so a failed read leaves a blank list and not the rows of an earlier
    // date. The lines grid is not touched and keeps the message shown last.
    clearToOneRow(m_list);
    QList<ReceivedMessage> received;
    QString error;
    if (!LoadReceived(m_services.session, m_date->value(), m_services.context.StoreCode, &received, &error)) {
        m_services.messages.error(error, QStringLiteral("오류"));
        return;
    }
    // Three messages give 4 rows and none gives 2, so row 1 exists for setCurrent() below in
    // either case.
    m_list->setGridRowCount(std::max<int>(1, static_cast<int>(received.size())) + 1);
    for (int i = 0; i < received.size(); ++i) {
        const int row = i + 1;
        m_list->setCell(row, 0, QString::number(row));
        m_list->setCell(row, 1, received[i].date);
        // keyOfRow() reads the sender's code back out of this cell and the date out of column 1. A
        // change to the format of either cell has to be made there too.
        m_list->setCell(row, 2, received[i].sender + QLatin1Char(':') + received[i].senderName);
    }
    m_list->setFocus(Qt::OtherFocusReason);
    m_list->setCurrent(1, 1);
}

// The signed-on store stands last because it is the recipient here; in the sending form it stands
// first. The row must hold a message, which both callers check through the date cell.
MessageKey TPOS1170MForm::keyOfRow(int row) const
{
    // The sender is the code before the colon of "C0000:본사".
    return {m_list->cell(row, 2).section(QLatin1Char(':'), 0, 0), m_list->cell(row, 1),
            m_services.context.StoreCode};
}

void TPOS1170MForm::showMessage(int row)
{
    // Clearing before the checks means that a blank row, the header or a failed read leaves no
    // lines of another message on the screen.
    clearToOneRow(m_lines);
    if (row < 1 || m_list->cell(row, 1).isEmpty())
        return;
    QStringList lines;
    QString error;
    if (!LoadMessageLines(m_services.session, keyOfRow(row), &lines, &error)) {
        m_services.messages.error(error, QStringLiteral("오류"));
        return;
    }
    // A message without lines still gets one row, which the loop below does not fill.
    m_lines->setGridRowCount(std::max<int>(1, static_cast<int>(lines.size())) + 1);
    for (int i = 0; i < lines.size(); ++i) {
        m_lines->setCell(i + 1, 0, QString::number(i + 1));
        m_lines->setCell(i + 1, 1, lines[i]);
    }
    m_lines->setFocus(Qt::OtherFocusReason);
    m_lines->setCurrent(1, 1);
}

// Works on the list's current row, which need not be the message whose lines are shown, since
// moving the cursor in the list does not load lines.
MessageOutcome TPOS1170MForm::remove()
{
    const int row = m_list->gridRow();
    // Checked before the question, so the user is not asked to confirm when no message is chosen.
    if (row < 1 || m_list->cell(row, 1).isEmpty())
        return MessageOutcome::Refused;
    if (!m_services.messages.ask(kAskDelete, QStringLiteral("삭제 여부")))
        return MessageOutcome::Refused;
    MessageStore store(m_services.session, m_services.messages);
    // The key has to be built while the row still holds the message, before listReceived()
    // rebuilds the list.
    const MessageOutcome outcome = store.dismiss(keyOfRow(row));
    if (outcome != MessageOutcome::Done)
        return outcome;
    clearToOneRow(m_lines);
    // Reads with the date now in the box. If this read fails, listReceived() shows its own error
    // and the result is still Done, as the message is already gone.
    listReceived();
    return outcome;
}

} // namespace pos::messages
