#pragma once

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
} // namespace pos::app

namespace pos::settings {

// 자료 송,수신 처리: the day's exchange with head office. The screen has no
// transfer of its own; "처리" does nothing.
class TPOS1100MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1100MForm(app::AppServices& services, QWidget* parent = nullptr);

private:
    app::AppServices& m_services;
    app::DateEdit* m_date;
    app::CalendarButton* m_calendar;
    QCheckBox* m_send;
    QPlainTextEdit* m_sendText;
    QCheckBox* m_receive;
    QPlainTextEdit* m_receiveText;
    QPushButton* m_process;
    QPushButton* m_close;
};

} // namespace pos::settings
