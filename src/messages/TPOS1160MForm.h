#pragma once

#include "messages/StoreMessages.h"

#include <QWidget>

class QComboBox;
class QPushButton;
namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
class TXStrGrid;
} // namespace pos::app

namespace pos::messages {

// 메세지 보내기: the signed-on store's message to head office or another
// store for a date. Enter in the recipient box loads the message of that date
// and recipient; "저장" replaces all of its lines by the grid's; "삭제"
// deletes it.
class TPOS1160MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1160MForm(app::AppServices& services, QWidget* parent = nullptr);

    // The commands, as their keys and buttons run them.
    void loadMessage();
    MessageOutcome save();
    MessageOutcome remove();
    void reset();
    // Enter on a line: check its length, then move to the next line (adding one at the end).
    void enterOnLine(int row);

    MessageKey key() const;
    QStringList lines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    app::AppServices& m_services;
    app::DateEdit* m_date;
    app::CalendarButton* m_calendar;
    QComboBox* m_recipient;
    app::TXStrGrid* m_grid;
    QPushButton* m_save;
    QPushButton* m_delete;
    QPushButton* m_close;
};

} // namespace pos::messages
