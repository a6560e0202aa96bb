/*
 * Extends the general report form with a second date box and two pairs of radio buttons, for a
 * report over a period. The constructor adds them to the selector bar and wires the Enter key
 * through both date boxes. params() reads them for an inquiry and passes the period in the date
 * field and the radio buttons as choices, so the builder gets everything through the usual
 * ReportParams.
 */
#include "reports/TPOS2030RFORM.h"

#include "reports/PeerSalesStatus.h"

#include "app/AppServices.h"
#include "app/Widgets.h"

#include <QButtonGroup>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

namespace {

// Two choices side by side in a sunken frame.
QFrame* choicePair(QRadioButton* first, QRadioButton* second, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(first);
    row->addWidget(second);
    // Each pair has its own group, owned by its frame, so picking a sort order leaves the choice
    // between 전체 and 일자별 alone.
    auto* group = new QButtonGroup(frame);
    group->addButton(first);
    group->addButton(second);
    // One button is checked from the start, so params() can test a single button of each pair and
    // take the other for granted.
    first->setChecked(true);
    return frame;
}

} // namespace

TPOS2030RFORM::TPOS2030RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2030R"), QStringLiteral("동업계 현황 [ POS2030R ]"),
                              QStringLiteral("매출기간"), ReportDateKind::Day, false, QString()},
                 std::make_unique<PeerSalesStatusReport>(), parent)
{
    QWidget* bar = dateBox()->parentWidget();
    auto* tilde = new QLabel(QStringLiteral("~"), bar);
    m_toDate = new DateEdit(bar);
    m_toDate->setObjectName(QStringLiteral("toDateBox"));
    m_toDate->setFixedWidth(100);
    m_toDate->setAccessibleName(QStringLiteral("매출기간 끝"));
    auto* toCalendar = new CalendarButton(m_toDate, bar);
    toCalendar->setObjectName(QStringLiteral("toCalendarButton"));
    toCalendar->setAccessibleName(QStringLiteral("달력"));
    m_toDate->setValue(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));

    m_whole = new QRadioButton(QStringLiteral("전체"), bar);
    m_whole->setObjectName(QStringLiteral("wholeChoice"));
    m_byDate = new QRadioButton(QStringLiteral("일자별"), bar);
    m_byDate->setObjectName(QStringLiteral("byDateChoice"));
    m_byNormal = new QRadioButton(QStringLiteral("정상순"), bar);
    m_byNormal->setObjectName(QStringLiteral("normalOrderChoice"));
    m_byTotal = new QRadioButton(QStringLiteral("합계순"), bar);
    m_byTotal->setObjectName(QStringLiteral("totalOrderChoice"));

    selectorBar()->addWidget(tilde);
    selectorBar()->addWidget(m_toDate);
    selectorBar()->addWidget(toCalendar);
    selectorBar()->addSpacing(8);
    selectorBar()->addWidget(choicePair(m_whole, m_byDate, bar));
    selectorBar()->addWidget(choicePair(m_byNormal, m_byTotal, bar));

    // Enter moves from the start box to the end box and runs the inquiry only there, so both dates
    // can be typed first. This needs the screen's Enter flag to be false, as set above.
    connect(dateBox(), &DateEdit::enterPressed, this, [this] { m_toDate->setFocus(Qt::TabFocusReason); });
    connect(m_toDate, &DateEdit::enterPressed, this, [this] { inquire(); });
    resize(1000, 600);
}

ReportParams TPOS2030RFORM::params() const
{
    ReportParams p = ReportForm::params();
    // Replaces the base's single date with both box values joined by "~", the start first.
    p.date = dateBox()->value() + QLatin1Char('~') + m_toDate->value();
    p.choices << (m_byDate->isChecked() ? QStringLiteral("일자별") : QStringLiteral("전체"))
              << (m_byTotal->isChecked() ? QStringLiteral("합계순") : QStringLiteral("정상순"));
    return p;
}

} // namespace pos::reports
