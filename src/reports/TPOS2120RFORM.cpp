/*
 * Builds the stock-taking status screen on top of ReportForm: a sale-type bar stands in for the
 * hidden inquire button, and its choice is added to the report's parameters.
 */
#include "reports/TPOS2120RFORM.h"

#include "reports/ReportChoiceBar.h"
#include "reports/StockSaleTypes.h"
#include "reports/StockTakingStatus.h"

#include "app/Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

TPOS2120RFORM::TPOS2120RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2120R"), QStringLiteral("재고 실사 현황 [ POS2120R ]"),
                              QStringLiteral("실사일자"), ReportDateKind::Day, false, QString()},
                 std::make_unique<StockTakingStatusReport>(), parent),
      m_saleTypes(new ReportChoiceBar(QStringLiteral("판매구분"), SaleTypeItems(), this))
{
    m_saleTypes->setObjectName(QStringLiteral("saleTypeBar"));
    selectorBar()->addWidget(m_saleTypes);
    inquireButton()->hide();
    connect(m_saleTypes, &ReportChoiceBar::chosen, this, [this] { inquire(); });
    // A date edit only drops the choice and runs nothing, so the bar never shows a selection made
    // for another date.
    connect(dateBox(), &QLineEdit::textChanged, m_saleTypes, &ReportChoiceBar::clearChoice);
}

ReportParams TPOS2120RFORM::params() const
{
    ReportParams p = ReportForm::params();
    // Appended after the choices the base class supplies, so the position is part of what the
    // report receives.
    p.choices << m_saleTypes->choice();
    return p;
}

} // namespace pos::reports
