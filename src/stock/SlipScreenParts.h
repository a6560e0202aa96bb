#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pos::app {
class CalendarButton;
class DateEdit;
class TXStrGrid;
class UpperLineEdit;
} // namespace pos::app

namespace pos::db {
class Messages;
}

namespace pos::stock {

// The boxes and buttons the slip screens of stock movements (returns,
// transfers out, stock counts) have in common, made the same way on each.
// Every box has its caption as label buddy and accessible name.
struct SlipBoxNames
{
    QString dateCaption;    // "반품일자"
    QString dateName;       // object name of the date box
    QString calendarName;   // object name of its calendar button
    QString numberCaption;  // "전표번호"
    QString numberName;     // object name of the four-digit number box
    QString barcodeCaption; // "바코드 입력"
    QString saveCaption;    // "저장", "등록"
};

struct SlipBoxes
{
    QLabel* dateLabel;
    app::DateEdit* date; // checked when the clerk leaves it
    app::CalendarButton* calendar;
    QLabel* numberLabel;
    QLineEdit* number;
    QLabel* barcodeLabel;
    app::UpperLineEdit* barcode; // "barcode"
    // "saveButton", "deleteButton" ("삭제") and "closeButton" ("  종료").
    // A click on one does not first run the leave check of the box the clerk
    // was in: save and delete check the slip themselves.
    QPushButton* save;
    QPushButton* remove;
    QPushButton* close;
};

SlipBoxes MakeSlipBoxes(QWidget* form, db::Messages& messages, const SlipBoxNames& names);

// The large caption at the top left that tells the slip's state ("statusCaption").
QLabel* MakeStatusCaption(QWidget* form, const QString& text, int minimumWidth);

// The line grid ("lines") of `columns` columns and one line. The cells of
// columns 1 .. lastEntryColumn are where the clerk types: white, the current
// one highlighted while the grid has the focus; the others are silver. The
// grid's context menu holds "한줄삭제" (*deleteLine, "deleteLineAction").
app::TXStrGrid* MakeLineGrid(QWidget* form, const QString& accessibleName, int columns, int lastEntryColumn,
                             QAction** deleteLine);

// The silver "합  계" row ("totalRow") under a line grid whose columns,
// widths and alignment are already set.
app::TXStrGrid* MakeSlipTotalRow(app::TXStrGrid* lines, QWidget* form);

// Keeps the lines the clerk entered on a slip screen from going without a
// word. A change that would clear them (another date, slip or count number,
// warehouse; the number proposed on entering its box) first asks "입력한
// 자료가 있습니다. 지우시겠습니까?"; No keeps the lines and puts the changed box
// back as it was.
class LinesGuard : public QObject
{
public:
    LinesGuard(QObject* parent, db::Messages& messages, std::function<bool()> hasLines);

    // True when there are no lines or the clerk agreed to lose them.
    bool mayDrop();
    // Runs `accepted` after each change of the box's text that the clerk
    // let clear the lines; a refused change is undone.
    void watch(QLineEdit* box, std::function<void()> accepted);
    // Sets the box's text without asking or running its change step.
    void setQuietly(QLineEdit* box, const QString& text);
    // The number proposed on entering a number box: true when the lines may
    // go (the number is set, the caller clears the lines); false when the
    // clerk keeps them, which then take the number if the box was empty.
    bool takeNumber(QLineEdit* box, const QString& number);

private:
    db::Messages& m_messages;
    std::function<bool()> m_hasLines;
    QHash<QLineEdit*, QString> m_last;
    bool m_quiet = false;
};

// A save of a slip without one line to store is refused with a message
// ("저장할 자료가 없습니다."): it would store nothing, or silently empty a
// stored slip, which "삭제" does after asking. Returns true when refused.
bool RefuseEmptySlip(db::Messages& messages, bool hasStorableLine);

} // namespace pos::stock
