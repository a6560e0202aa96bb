/*
 * Puts a bar of sale types on a single-date report form and lets the bar start the inquiry. The
 * chosen signal calls inquire(), and params() adds the bar's current choice to the base
 * parameters.
 */
#include "reports/TPOS2050RFORM.h"

#include "reports/ReceiptsIssues.h"
#include "reports/ReportChoiceBar.h"
#include "reports/StockSaleTypes.h"

#include "app/Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

TPOS2050RFORM::TPOS2050RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2050R"), QStringLiteral("일별 수불 현황 [ POS2050R ]"),
                              QStringLiteral("기준일자"), ReportDateKind::Day, false, QString()},
                 std::make_unique<ReceiptsIssuesReport>(), parent),
      m_saleTypes(new ReportChoiceBar(QStringLiteral("판매구분"), SaleTypeItems(), this))
{
    m_saleTypes->setObjectName(QStringLiteral("saleTypeBar"));
    selectorBar()->addWidget(m_saleTypes);
    inquireButton()->hide();
    connect(m_saleTypes, &ReportChoiceBar::chosen, this, [this] { inquire(); });
    // This reacts to every change of the text, so a date that is only partly typed already drops
    // the choice.
    connect(dateBox(), &QLineEdit::textChanged, m_saleTypes, &ReportChoiceBar::clearChoice);
}

ReportParams TPOS2050RFORM::params() const
{
    ReportParams p = ReportForm::params();
    p.choices << m_saleTypes->choice();
    return p;
}

} // namespace pos::reports
