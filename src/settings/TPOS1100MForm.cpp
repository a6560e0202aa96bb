/*
 * Builds a screen with a sale date, a check box and text area each for sending and receiving, and
 * two buttons. All the work happens in the constructor: it creates the widgets as children of the
 * form, nests the layouts, then connects the one signal the class uses, which closes the window.
 * The only outside data it reads is the work date in the shared session context.
 */
#include "settings/TPOS1100MForm.h"

#include "app/AppServices.h"
#include "app/Widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pos::app;

namespace pos::settings {

TPOS1100MForm::TPOS1100MForm(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("TPOS1100MForm"));
    setWindowTitle(QStringLiteral("자료 송,수신 처리 [ POS1100M ]"));
    // Qt deletes the form, and its child widgets with it, once a close is accepted. The form
    // therefore has to be created with new, and a pointer to it must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* dateLabel = new QLabel(QStringLiteral("판매일자"), this);
    m_date = new DateEdit(this);
    m_date->setObjectName(QStringLiteral("saleDate"));
    m_date->setFixedWidth(100);
    // The date box starts at the session's work date, not at the computer's clock.
    m_date->setValue(m_services.context.WorkDate);
    SetCaption(dateLabel, m_date);
    m_calendar = new CalendarButton(m_date, this);
    m_calendar->setObjectName(QStringLiteral("saleCalendar"));

    m_send = new QCheckBox(QStringLiteral("본사로 자료 올리기"), this);
    m_send->setObjectName(QStringLiteral("send"));
    m_sendText = new QPlainTextEdit(QStringLiteral("전송내용"), this);
    m_sendText->setObjectName(QStringLiteral("sendText"));
    m_sendText->setAccessibleName(QStringLiteral("본사로 자료 올리기 내용"));
    m_receive = new QCheckBox(QStringLiteral("본사로 부터 자료 받기"), this);
    m_receive->setObjectName(QStringLiteral("receive"));
    m_receiveText = new QPlainTextEdit(QStringLiteral("수신내용"), this);
    m_receiveText->setObjectName(QStringLiteral("receiveText"));
    m_receiveText->setAccessibleName(QStringLiteral("본사로 부터 자료 받기 내용"));

    m_process = new QPushButton(QStringLiteral("처리"), this);
    m_process->setObjectName(QStringLiteral("processButton"));
    m_close = new QPushButton(QStringLiteral("  종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAccessibleName(QStringLiteral("종료"));

    auto* top = new QHBoxLayout;
    top->addWidget(dateLabel);
    top->addWidget(m_date);
    top->addWidget(m_calendar);
    top->addStretch(1);
    top->addWidget(m_process);
    top->addWidget(m_close);
    auto* body = new QGridLayout;
    body->addWidget(m_send, 0, 0);
    body->addWidget(m_receive, 0, 1);
    body->addWidget(m_sendText, 1, 0);
    body->addWidget(m_receiveText, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The stretch of 1 gives spare height to the text areas; the top row keeps its own.
    layout->addLayout(body, 1);
    resize(560, 360);

    // Nothing is exchanged from here: the data travels with head office's own jobs.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace pos::settings
