/*
 * Keeps a slip number box filled in as focus moves through a slip screen. One event filter watches
 * the box, its window and, after guardEntry(), the entry box; it turns focus changes into calls to
 * the screen's callbacks or the leave check. Two flags suppress these steps while focus is being
 * put back and once the window is closing.
 */
#include "stock/SlipNumberBox.h"

#include "db/Messages.h"
#include "stock/ReturnSlip.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace pos::stock {

namespace {

bool userFocusReason(const QEvent* event)
{
    // The cast holds only for FocusIn and FocusOut, so callers test the event type first.
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

} // namespace

SlipNumberBox::SlipNumberBox(QLineEdit* box, db::Messages& messages, std::function<void()> propose)
    : QObject(box), m_box(box), m_messages(messages), m_propose(std::move(propose))
{
    box->installEventFilter(this);
    // The window is looked up once, so the box must already sit in its form here.
    if (QWidget* window = box->window(); window && window != box)
        window->installEventFilter(this);
}

void SlipNumberBox::guardEntry(QLineEdit* entry, std::function<bool()> ready, const QString& text)
{
    m_entry = entry;
    m_ready = std::move(ready);
    m_entryText = text;
    entry->installEventFilter(this);
}

void SlipNumberBox::checkOnLeave()
{
    if (IsSlipNumberComplete(m_box->text()))
        return;
    m_box->clear();
    // setFocus() delivers FocusIn at once; without the flag, m_propose() would refill the emptied
    // box.
    m_restoring = true;
    m_box->setFocus(Qt::OtherFocusReason);
    m_restoring = false;
    m_messages.warning(QStringLiteral("전표번호를 확인해주세요."), QStringLiteral("제품정보 오류"));
}

bool SlipNumberBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched != m_box && watched != m_entry) {
        m_closing = true;
    } else if (watched == m_box && !m_restoring) {
        if (event->type() == QEvent::FocusIn && userFocusReason(event))
            m_propose();
        else if (event->type() == QEvent::FocusOut && userFocusReason(event) && !m_closing)
            checkOnLeave();
    } else if (watched == m_entry && event->type() == QEvent::FocusIn && userFocusReason(event)) {
        if (!m_ready()) {
            m_box->setFocus(Qt::OtherFocusReason);
            m_messages.warning(m_entryText, QStringLiteral("정보 오류"));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pos::stock
