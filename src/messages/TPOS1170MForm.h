#pragma once

#include "messages/StoreMessages.h"

#include <QWidget>

class QPushButton;
namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
class TXStrGrid;
} // namespace pos::app

namespace pos::messages {

// 받은 메세지 확인: the messages sent to the signed-on store from a date on
// (Enter in the date box lists them), the lines of the chosen one
// (double-click or Enter on its row), and "삭제" of the chosen message.
// Messages are never marked read; they stay until deleted.
class TPOS1170MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1170MForm(app::AppServices& services, QWidget* parent = nullptr);

    // The commands, as their keys and buttons run them.
    void listReceived();
    void showMessage(int row);
    MessageOutcome remove();

    // The message of a row of the received list.
    MessageKey keyOfRow(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    app::AppServices& m_services;
    app::DateEdit* m_date;
    app::CalendarButton* m_calendar;
    app::TXStrGrid* m_list;
    app::TXStrGrid* m_lines;
    QPushButton* m_delete;
    QPushButton* m_close;
};

} // namespace pos::messages
