/*
 * Builds the re-purchase status screen by adding an end date, a kind bar and a grouping bar to the
 * one-date ReportForm. The grouping bar acts as the trigger in place of the hidden inquire button.
 * Both dates and both choices reach the report through params(), which packs them into the fields
 * of ReportParams.
 */
#include "reports/TPOS2130RFORM.h"

#include "reports/ReportChoiceBar.h"
#include "reports/RepurchaseStatus.h"

#include "app/Widgets.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

TPOS2130RFORM::TPOS2130RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2130R"), QStringLiteral("재매입 현황 [ POS2130R ]"),
                              QStringLiteral("기간"), ReportDateKind::Day, false, QString()},
                 std::make_unique<RepurchaseStatusReport>(), parent),
      m_to(new DateEdit(this)), m_toCalendar(new CalendarButton(m_to, this)),
      m_kinds(new ReportChoiceBar(QStringLiteral("재매입구분"), RepurchaseStatusReport::kindItems(), this)),
      m_groupings(
          new ReportChoiceBar(QStringLiteral("조회구분"), RepurchaseStatusReport::groupingItems(), this))
{
    dateBox()->setAccessibleName(QStringLiteral("기간 시작일"));
    auto* tilde = new QLabel(QStringLiteral("~"), this);
    m_to->setObjectName(QStringLiteral("toDateBox"));
    m_to->setAccessibleName(QStringLiteral("기간 종료일"));
    m_to->setFixedWidth(100);
    m_to->setValue(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    m_toCalendar->setObjectName(QStringLiteral("toCalendarButton"));
    m_kinds->setObjectName(QStringLiteral("kindBar"));
    // The end date and this preset are set before the signals are connected below, so neither can
    // clear a choice or start an inquiry during construction.
    m_kinds->preset(RepurchaseStatusReport::kDefaultKind);
    m_groupings->setObjectName(QStringLiteral("groupingBar"));
    selectorBar()->addWidget(tilde);
    selectorBar()->addWidget(m_to);
    selectorBar()->addWidget(m_toCalendar);
    selectorBar()->addSpacing(12);
    selectorBar()->addWidget(m_kinds);
    selectorBar()->addSpacing(12);
    selectorBar()->addWidget(m_groupings);
    inquireButton()->hide();
    resize(1000, 600);

    connect(m_groupings, &ReportChoiceBar::chosen, this, [this] { inquire(); });
    // The kind has a preset but the grouping starts unchosen, so changing the kind first must not
    // run a report that lacks its grouping.
    connect(m_kinds, &ReportChoiceBar::chosen, this, [this] {
        if (!m_groupings->choice().isEmpty())
            inquire();
    });
    connect(dateBox(), &QLineEdit::textChanged, m_groupings, &ReportChoiceBar::clearChoice);
    connect(m_to, &QLineEdit::textChanged, m_groupings, &ReportChoiceBar::clearChoice);
}

ReportParams TPOS2130RFORM::params() const
{
    ReportParams p = ReportForm::params();
    // The period travels in the single date field, joined by a tilde: with yyyyMMdd values it
    // reads like 20240101~20240131.
    p.date = dateBox()->value() + QLatin1Char('~') + m_to->value();
    // The order is fixed as kind, then grouping, because the list carries no names.
    p.choices << m_kinds->choice() << m_groupings->choice();
    return p;
}

} // namespace pos::reports
