/*
 * Builds the window in which a store writes, loads and deletes one message per date and recipient.
 * Enter drives the work: the date box passes the focus to the recipient box, Enter there loads the
 * stored lines into the grid, and Enter on a line checks it and moves down. The signed-on store,
 * the date and the recipient form the key that loading, saving and deleting share, so each acts on
 * what the two boxes hold at that moment. A save or delete that ends in Done resets the form for
 * the next message.
 */
#include "messages/TPOS1160MForm.h"

#include "messages/MessageGrid.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pos::db;
using namespace pos::app;

namespace pos::messages {

TPOS1160MForm::TPOS1160MForm(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("TPOS1160MForm"));
    setWindowTitle(QStringLiteral("메세지 보내기 [ POS1160M ]"));
    // Closing the window also deletes it, so it has to be created with new, and its pointer must
    // not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 460);

    auto* dateLabel = new QLabel(QStringLiteral("보내는일자"), this);
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("sendDate"));
    m_date->setFixedWidth(100);
    m_date->setCheckOnLeave(&m_services.messages);
    SetCaption(dateLabel, m_date);
    m_calendar = new CalendarButton(m_date, this);
    m_calendar->setObjectName(QStringLiteral("sendCalendar"));

    auto* recipientLabel = new QLabel(QStringLiteral("받는매장"), this);
    m_recipient = new QComboBox(this);
    m_recipient->setObjectName(QStringLiteral("recipient"));
    m_recipient->setMinimumWidth(180);
    SetCaption(recipientLabel, m_recipient);

    m_save = new QPushButton(QStringLiteral("저장"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_delete = new QPushButton(QStringLiteral("삭제"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_close = new QPushButton(QStringLiteral("종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    for (QPushButton* b : {m_save, m_delete, m_close}) {
        b->setAutoDefault(false);
        // Tab reaches the buttons, but a click leaves the focus where it was. An open line editor
        // therefore still has the focus when save() starts, and save() has to close it itself.
        b->setFocusPolicy(Qt::TabFocus);
    }

    m_grid = new TXStrGrid(this);
    m_grid->setObjectName(QStringLiteral("lines"));
    m_grid->setAccessibleName(QStringLiteral("메세지 내용"));
    m_grid->setGridColCount(2);
    // Row 0 holds the titles, so two rows mean the header and one blank line. Message lines count
    // from 1.
    m_grid->setGridRowCount(2);
    m_grid->setHCol({QStringLiteral("No."), QStringLiteral("메세지")});
    m_grid->setGridColWidth(0, 40);
    m_grid->setGridColWidth(1, 440);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate gets enterOnLine() as its callback, and the event filter calls the same method
    // for Enter on the grid itself, so both routes share one length check.
    m_grid->setItemDelegate(new MessageLineDelegate(m_grid, [this](int row) { enterOnLine(row); }));
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed);
    m_grid->setCell(1, 0, QStringLiteral("1"));
    m_grid->installEventFilter(this);
    m_recipient->installEventFilter(this);

    auto* header = new QHBoxLayout;
    header->addWidget(dateLabel);
    header->addWidget(m_date);
    header->addWidget(m_calendar);
    header->addSpacing(12);
    header->addWidget(recipientLabel);
    header->addWidget(m_recipient);
    header->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    connect(m_date, &DateEdit::enterPressed, this, [this] { m_recipient->setFocus(Qt::TabFocusReason); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    QList<MessageRecipient> recipients;
    QString error;
    // A failed load does not stop the constructor: the error is shown, and the box is filled from
    // whatever the list holds. Without entries the index is -1.
    if (!LoadRecipients(m_services.session, &recipients, &error))
        m_services.messages.error(error, QStringLiteral("오류"));
    // The entry is also the data: key() cuts the code off at the first colon, so a code must not
    // contain a colon itself.
    for (const MessageRecipient& r : std::as_const(recipients))
        m_recipient->addItem(r.code + QLatin1Char(':') + r.name);
    m_recipient->setCurrentIndex(m_recipient->count() > 0 ? 0 : -1);

    m_date->setValue(m_services.context.WorkDate);
    m_date->setFocus();
}

// Returning true consumes the key, so the combo box and the grid do not react to Enter a second
// time. Key_Return is the main key and Key_Enter the one on the keypad; both count.
bool TPOS1160MForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == m_recipient) {
            loadMessage();
            return true;
        }
        if (enter && watched == m_grid) {
            enterOnLine(m_grid->gridRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The order is sender, date, recipient, with the signed-on store as the sender. An empty recipient
// box gives an empty recipient.
MessageKey TPOS1160MForm::key() const
{
    // The recipient is the code before the colon ("C0000:본사" gives C0000).
    return {m_services.context.StoreCode, m_date->value(),
            m_recipient->currentText().section(QLatin1Char(':'), 0, 0)};
}

// Blank lines are kept, so index i is grid row i + 1. save() relies on this to find the row of a
// line that is too long.
QStringList TPOS1160MForm::lines() const
{
    QStringList out;
    for (int r = 1; r < m_grid->gridRowCount(); ++r)
        out << m_grid->cell(r, 1);
    return out;
}

// The grid is changed only after the read has succeeded, so a failed load leaves the typed lines
// as they were.
void TPOS1160MForm::loadMessage()
{
    QStringList loaded;
    QString error;
    if (!LoadMessageLines(m_services.session, key(), &loaded, &error)) {
        m_services.messages.error(error, QStringLiteral("오류"));
        return;
    }
    ClearGridFrom(m_grid, 1, 0);
    // At least one line stays: a message without lines gives 1 + 1 = 2 rows, one with five lines
    // gives 6.
    m_grid->setGridRowCount(std::max<int>(1, static_cast<int>(loaded.size())) + 1);
    for (int r = 1; r < m_grid->gridRowCount(); ++r) {
        m_grid->setCell(r, 0, QString::number(r));
        // value() returns an empty string beyond the end of the list, which covers the blank row
        // of a message without lines.
        m_grid->setCell(r, 1, loaded.value(r - 1));
    }
    m_grid->setFocus(Qt::OtherFocusReason);
    m_grid->setCurrent(1, 1);
}

void TPOS1160MForm::enterOnLine(int row)
{
    if (row < 1)
        return;
    // A line that does not fit is erased, not shortened, and the cursor stays on it. save() makes
    // the same check but leaves the text in place.
    if (!LineFits(m_grid->cell(row, 1))) {
        m_services.messages.error(kLineTooLong, QStringLiteral("입력오류"));
        m_grid->setCell(row, 1, QString());
        m_grid->setCurrent(row, 1);
        return;
    }
    // Enter on the last row adds one. With 2 rows, row 1 is the last: the count becomes 3, and the
    // new row 2 gets the number 2.
    if (row == m_grid->gridRowCount() - 1) {
        m_grid->setGridRowCount(row + 2);
        m_grid->setCell(row + 1, 0, QString::number(row + 1));
        m_grid->setCell(row + 1, 1, QString());
    }
    m_grid->setCurrent(row + 1, 1);
}

MessageOutcome TPOS1160MForm::save()
{
    // A line still being typed counts: leaving its editor puts it into the cell.
    if (QWidget* editing = QApplication::focusWidget();
        editing && editing->parentWidget() == m_grid->viewport())
        m_grid->setFocus(Qt::OtherFocusReason);
    const QStringList text = lines();
    // Every line is checked before the store is touched, so one long line refuses the whole save
    // with nothing written.
    for (int i = 0; i < text.size(); ++i)
        if (!LineFits(text[i])) {
            m_services.messages.error(kLineTooLong, QStringLiteral("입력오류"));
            m_grid->setFocus(Qt::OtherFocusReason);
            m_grid->setCurrent(i + 1, 1);
            return MessageOutcome::Refused;
        }
    MessageStore store(m_services.session, m_services.messages);
    const MessageOutcome outcome = store.save(key(), text);
    // With any other outcome the lines stay in the grid, ready for another try.
    if (outcome == MessageOutcome::Done) {
        m_services.messages.info(kMessageSaveDone, QStringLiteral("저장 완료"));
        reset();
    }
    return outcome;
}

// Deletes by the date and recipient now in the boxes, whatever message the grid was loaded from.
// Answering no returns Refused before the database is used.
MessageOutcome TPOS1160MForm::remove()
{
    if (!m_services.messages.ask(kAskDelete, QStringLiteral("삭제 여부")))
        return MessageOutcome::Refused;
    MessageStore store(m_services.session, m_services.messages);
    const MessageOutcome outcome = store.remove(key());
    if (outcome == MessageOutcome::Done)
        reset();
    return outcome;
}

// Goes back to the first recipient and one blank line but leaves the date alone, so the next
// message starts on the same date.
void TPOS1160MForm::reset()
{
    m_recipient->setCurrentIndex(m_recipient->count() > 0 ? 0 : -1);
    ClearGridFrom(m_grid, 1, 0);
    m_grid->setGridRowCount(2);
    m_grid->setCell(1, 0, QStringLiteral("1"));
    m_date->setFocus(Qt::OtherFocusReason);
}

} // namespace pos::messages
