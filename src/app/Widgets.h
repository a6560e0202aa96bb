#pragma once

#include "db/Fixed4.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

class QCalendarWidget;
class QComboBox;
class QProgressBar;
namespace pos::db {
class Messages;
}

namespace pos::app {

// A line edit that turns the letters a to z into capitals as they are typed
// (code, id and password boxes). Hangul and digits are left alone.
class UpperLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit UpperLineEdit(QWidget* parent = nullptr);
};

// The masked date box: "____/__/__" (or "____/__" for a month), whose value
// is the digits alone, yyyymmdd (or yyyymm). Optionally checks the date when
// the box is left (CheckDateEdit).
class DateEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum class Kind
    {
        Day,
        Month
    };
    explicit DateEdit(QWidget* parent = nullptr, Kind kind = Kind::Day, QChar separator = QLatin1Char('/'));

    Kind kind() const { return m_kind; }
    // The digits typed, without the slashes: "20261215", or fewer when incomplete.
    QString value() const;
    void setValue(const QString& digits);
    bool isComplete() const { return value().size() == (m_kind == Kind::Day ? 8 : 6); }
    // Runs CheckDateEdit with these messages each time the box is left.
    void setCheckOnLeave(db::Messages* messages) { m_checkMessages = messages; }

signals:
    void enterPressed();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Kind m_kind;
    QChar m_separator;
    db::Messages* m_checkMessages = nullptr;
    bool m_checking = false;
};

// The small drop-down calendar beside a date box. Entering it first puts
// today into an incomplete box; the calendar shows the box's date; choosing a
// date writes it into the box and puts the focus back there. Choosing runs
// no query.
class CalendarButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CalendarButton(DateEdit* dateBox, QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return m_calendar; }
    // Prepares the calendar as entering the button does (used by tests too).
    void prepare();
    // Writes a chosen date as choosing it in the calendar does.
    void choose(const QDate& date);

signals:
    void dateChosen(const QString& value);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    DateEdit* m_box;
    QCalendarWidget* m_calendar;
};

// "잠시만 기다리세요." with a running animation, in front of a screen while a
// query or a save runs. Statements are synchronous, so start() paints the
// panel at once.
class WaitPanel : public QFrame
{
    Q_OBJECT
public:
    explicit WaitPanel(QWidget* parent);
    void start();
    void stop();
    bool running() const { return isVisible(); }

private:
    QProgressBar* m_animation;
};

// A read-only, right-aligned box that shows a number with "#,0" (or another
// pattern). It draws like an edit box but lays its text out only when painted,
// so totals recomputed on every scan cost almost nothing.
class NumberEdit : public QLabel
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr, const QString& pattern = QStringLiteral("#,0"));
    void setNumber(db::Fixed4 value);
    db::Fixed4 number() const;

private:
    QString m_pattern;
};

// Shared form helpers.

// The date check of the date boxes: false for anything that is not a DateEdit
// and for an empty box (no message); for a text that is not a calendar date
// it empties the box, puts the focus back, shows "[*] 잘못된 날짜입니다." and
// returns false.
bool CheckDateEdit(QWidget* control, db::Messages& messages);
// "" gives "0", "-" gives "-0", otherwise every "," is removed.
QString PlainNumberText(const QString& text);
// Selects the first item that begins with the code (letters compared without
// regard to case). An empty code clears the selection; no match leaves it.
bool SelectComboByCode(QComboBox* combo, const QString& code);
// Selects the first item containing the combo's text (upper case); none
// leaves nothing selected.
void SelectComboByText(QComboBox* combo);
// Makes `label` the caption of `box`, so that a screen reader finds the box by it.
void SetCaption(QLabel* label, QWidget* box);

} // namespace pos::app
