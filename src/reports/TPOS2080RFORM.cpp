/*
 * Lists the store's customers in an order picked by radio button. The constructor makes one button
 * per entry of orderChoices(), and params() passes the text of the checked one to the report.
 */
#include "reports/TPOS2080RFORM.h"

#include "reports/CustomerReports.h"

#include "app/Widgets.h"

#include <QHBoxLayout>
#include <QRadioButton>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

TPOS2080RFORM::TPOS2080RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2080R"), QStringLiteral("고객 LIST [ POS2080R ]"), QString(),
                              ReportDateKind::None, false, QString()},
                 std::make_unique<CustomerListReport>(), parent)
{
    // The list has no date: the report screen leaves its date box out.
    for (const QString& item : CustomerListReport::orderChoices()) {
        auto* r = new QRadioButton(item, this);
        r->setObjectName(QStringLiteral("order") + item);
        r->setAccessibleName(item);
        // The first order is preselected, so a choice is there from the start.
        r->setChecked(item == CustomerListReport::orderChoices().first());
        selectorBar()->addWidget(r);
        m_orders << r;
    }
}

ReportParams TPOS2080RFORM::params() const
{
    ReportParams p = ReportForm::params();
    // The screen has no date, so any value from the base class is dropped.
    p.date.clear();
    // The button's caption is itself the value passed on, so changing a caption changes the
    // parameter.
    for (const QRadioButton* r : m_orders)
        if (r->isChecked())
            p.choices << r->text();
    return p;
}

} // namespace pos::reports
