/*
 * Supplies the small input widgets and form helpers that the screens share: capitals while typing,
 * masked dates with a drop-down calendar, a wait panel, a formatted number box and combo box
 * lookups. A date box and its calendar button exchange plain digit strings: the button reads the
 * box to place the calendar and writes the chosen day back in the same form. Leaving a date box
 * can run the shared date check, which may empty the box and pull the focus back, so the box
 * guards itself against a nested check. The remaining helpers keep no state and work on the
 * widgets handed to them.
 */
#include "app/Widgets.h"

#include "db/Messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace pos::db;

namespace pos::app {

UpperLineEdit::UpperLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited is sent for the user's typing but not for setText, so the setText below does not
    // call this handler again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        QString upper = text;
        bool changed = false;
        for (QChar& c : upper) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
                c = c.toUpper();
                changed = true;
            }
        }
        if (changed) {
            // setText moves the cursor to the end. The position is read first and put back, so
            // that a letter typed in the middle leaves the cursor there. The text keeps its
            // length, so the position still fits.
            const int pos = cursorPosition();
            setText(upper);
            setCursorPosition(pos);
        }
    });
}

DateEdit::DateEdit(QWidget* parent, Kind kind, QChar separator)
    : QLineEdit(parent), m_kind(kind), m_separator(separator)
{
    const QString sep(separator);
    // In the mask, 0 allows a digit without requiring one, so a half-filled box can be left. The
    // part after the semicolon makes the underscore the sign for an empty place.
    setInputMask(kind == Kind::Day
                     ? QStringLiteral("0000") + sep + QStringLiteral("00") + sep + QStringLiteral("00;_")
                     : QStringLiteral("0000") + sep + QStringLiteral("00;_"));
    // Separators count towards the length: 4+1+2+1+2 is 10 for a day, 4+1+2 is 7 for a month.
    setMaxLength(kind == Kind::Day ? 10 : 7);
}

QString DateEdit::value() const
{
    // Gaps vanish from the result: "2026/_1/15" gives "2026115", seven digits, which isComplete
    // turns down for a day box.
    QString digits;
    for (const QChar c : text())
        if (c.isDigit())
            digits += c;
    return digits;
}

// Accepts digits with or without separators. A day box turns "20261215" into "2026/12/15"; a month
// box given the same digits keeps "2026/12" and drops the day.
void DateEdit::setValue(const QString& digits)
{
    QString d;
    for (const QChar c : digits)
        if (c.isDigit())
            d += c;
    if (d.isEmpty()) {
        clear();
        return;
    }
    if (m_kind == Kind::Day)
        setText(d.left(4) + m_separator + d.mid(4, 2) + m_separator + d.mid(6, 2));
    else
        setText(d.left(4) + m_separator + d.mid(4, 2));
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // CheckDateEdit moves the focus and reports an error, during which the box can lose the focus
    // again. The flag stops that second loss from starting another check.
    if (m_checkMessages && !m_checking) {
        m_checking = true;
        CheckDateEdit(this, *m_checkMessages);
        m_checking = false;
    }
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    // The base class handles the key first, so its own signals have gone out before enterPressed
    // does.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit enterPressed();
}

CalendarButton::CalendarButton(DateEdit* dateBox, QWidget* parent)
    : QToolButton(parent), m_box(dateBox), m_calendar(new QCalendarWidget(this))
{
    setText(QStringLiteral("▼"));
    setAccessibleName(QStringLiteral("달력"));
    setToolTip(QStringLiteral("달력"));
    setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(this);
    auto* action = new QWidgetAction(menu);
    // The action takes ownership of the calendar, and the action belongs to the menu, so the
    // calendar lives as long as the button's menu.
    action->setDefaultWidget(m_calendar);
    menu->addAction(action);
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    connect(menu, &QMenu::aboutToShow, this, &CalendarButton::prepare);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this, menu](const QDate& d) {
        // The menu closes first because choose hands the focus to the date box.
        menu->hide();
        choose(d);
    });
    connect(m_calendar, &QCalendarWidget::activated, this, [this, menu](const QDate& d) {
        menu->hide();
        choose(d);
    });
}

// Runs both when the button gets the focus and when the menu opens, so the calendar also follows a
// box changed in between. A partly typed date is replaced by today.
void CalendarButton::prepare()
{
    const bool month = m_box->kind() == DateEdit::Kind::Month;
    if (!m_box->isComplete())
        m_box->setValue(
            QDate::currentDate().toString(month ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd")));
    const QString v = m_box->value();
    // A month has no day to select, so the first is added: "202612" becomes 2026-12-01. Eight
    // digits that form no date leave the calendar's selection as it was.
    const QDate d = month ? QDate::fromString(v + QStringLiteral("01"), QStringLiteral("yyyyMMdd"))
                          : QDate::fromString(v, QStringLiteral("yyyyMMdd"));
    if (d.isValid())
        m_calendar->setSelectedDate(d);
}

void CalendarButton::choose(const QDate& date)
{
    const bool month = m_box->kind() == DateEdit::Kind::Month;
    m_box->setValue(date.toString(month ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd")));
    m_box->setFocus();
    // The value is read back from the box, so receivers get six digits from a month box and eight
    // from a day box.
    emit dateChosen(m_box->value());
}

void CalendarButton::focusInEvent(QFocusEvent* event)
{
    QToolButton::focusInEvent(event);
    prepare();
}

WaitPanel::WaitPanel(QWidget* parent) : QFrame(parent), m_animation(new QProgressBar(this))
{
    setObjectName(QStringLiteral("waitPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("잠시만 기다리세요."), this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    m_animation->setRange(0, 0); // a running bar: the search animation
    m_animation->setTextVisible(false);
    layout->addWidget(label);
    layout->addWidget(m_animation);
    resize(240, 80);
    // A widget hidden explicitly stays hidden when its parent is shown, so the panel waits for
    // start().
    hide();
}

void WaitPanel::start()
{
    // Centred anew on each start because the parent may have been resized. In an 800 by 600 parent
    // the 240 by 80 panel goes to (280, 260).
    if (QWidget* p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
    show();
    raise();
    repaint();
    // Lets pending window events through before the caller blocks, while clicks and keys stay
    // queued and cannot start another action here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitPanel::stop()
{
    hide();
}

NumberEdit::NumberEdit(QWidget* parent, const QString& pattern) : QLabel(parent), m_pattern(pattern)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMargin(2);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setNumber(Fixed4());
}

void NumberEdit::setNumber(Fixed4 value)
{
    const QString text = value.format(m_pattern);
    // An unchanged text is not set again, which spares a repaint when a total stays the same.
    if (text != this->text())
        setText(text);
}

Fixed4 NumberEdit::number() const
{
    // The shown text is the only store of the number, so whatever the pattern left out does not
    // come back.
    return Fixed4::fromText(text());
}

bool CheckDateEdit(QWidget* control, Messages& messages)
{
    auto* box = qobject_cast<DateEdit*>(control);
    if (!box)
        return false;
    const QString v = box->value();
    if (v.isEmpty())
        return false;
    const bool month = box->kind() == DateEdit::Kind::Month;
    // Builds an ISO date from the digits; a month gets day 01, so "202612" is tested as
    // 2026-12-01. The size test below demands the full digit count as well.
    const QString iso = month ? v.left(4) + QLatin1Char('-') + v.mid(4) + QStringLiteral("-01")
                              : v.left(4) + QLatin1Char('-') + v.mid(4, 2) + QLatin1Char('-') + v.mid(6);
    const QDate d = QDate::fromString(iso, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid() && v.size() == (month ? 6 : 8))
        return true;
    box->clear();
    box->setFocus();
    messages.error(QStringLiteral("[*] 잘못된 날짜입니다."), QStringLiteral("오류"));
    return false;
}

QString PlainNumberText(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    // A lone minus sign, as left by a number just begun, becomes a text that can be read as a
    // number.
    if (text == QLatin1String("-"))
        return QStringLiteral("-0");
    QString t = text;
    t.remove(QLatin1Char(','));
    return t;
}

// Changes a to z and nothing else, so the length stays the same and prefixes can be compared by
// size.
static QString asciiUpper(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = c.toUpper();
    return out;
}

bool SelectComboByCode(QComboBox* combo, const QString& code)
{
    // Handled apart because an empty prefix would match the first item.
    if (code.isEmpty()) {
        combo->setCurrentIndex(-1);
        return false;
    }
    const QString want = asciiUpper(code);
    for (int i = 0; i < combo->count(); ++i) {
        if (asciiUpper(combo->itemText(i).left(code.size())) == want) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void SelectComboByText(QComboBox* combo)
{
    // The text is taken before the selection is cleared, since clearing it also empties the
    // current text of a combo that is not editable.
    const QString text = combo->currentText().toUpper();
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).toUpper().contains(text)) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void SetCaption(QLabel* label, QWidget* box)
{
    label->setBuddy(box);
    // The ampersand marks the shortcut letter and is not part of the name: "&Name" is announced as
    // "Name". text() returns a copy, so the label itself keeps its mark.
    box->setAccessibleName(label->text().remove(QLatin1Char('&')).trimmed());
}

} // namespace pos::app
