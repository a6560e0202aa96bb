/*
 * Shows one product's stock across stores, driven by a product box and a bar of sale types instead
 * of a date and an inquiry button. The constructor prepares the sheet's opening columns before any
 * inquiry. After that, a chosen sale type calls inquire(), and params() supplies the product text
 * and that choice.
 */
#include "reports/TPOS2090RFORM.h"

#include "reports/ReportChoiceBar.h"
#include "reports/SheetView.h"
#include "reports/StockByStore.h"
#include "reports/StockSaleTypes.h"

#include "app/AppServices.h"
#include "app/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

TPOS2090RFORM::TPOS2090RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2090R"), QStringLiteral("매장별 재고 현황 [ POS2090R ]"),
                              QString(), ReportDateKind::None, false, QString()},
                 std::make_unique<StockByStoreReport>(), parent),
      m_product(new UpperLineEdit(this)),
      m_saleTypes(new ReportChoiceBar(QStringLiteral("판매구분"), SaleTypeItems(), this))
{
    // No date on this screen (the report screen leaves its date box out): the
    // product box stands in its place and runs the inquiry.
    inquireButton()->hide();

    auto* caption = new QLabel(QStringLiteral("품    번"), this);
    caption->setObjectName(QStringLiteral("productLabel"));
    m_product->setObjectName(QStringLiteral("productBox"));
    m_product->setFixedWidth(150);
    SetCaption(caption, m_product);
    m_saleTypes->setObjectName(QStringLiteral("saleTypeBar"));
    selectorBar()->addWidget(caption);
    selectorBar()->addWidget(m_product);
    selectorBar()->addSpacing(12);
    selectorBar()->addWidget(m_saleTypes);

    // The cast relies on the StockByStoreReport handed to the base class above; another report
    // type there would make it invalid.
    auto& report = static_cast<StockByStoreReport&>(builder());
    // The report gets the barcode layout before it is first used.
    report.setLayout(services.context.barcodeLayout);
    const ReportOutcome opened = report.openingColumns(services.session, sheet());
    // A failure is reported, but the form still opens.
    if (!opened.ok())
        services.messages.error(opened.error, QStringLiteral("오류"));
    // The columns were written straight into the sheet, so the table is told to redraw.
    sheetView()->table()->refresh();

    connect(m_saleTypes, &ReportChoiceBar::chosen, this, [this] { inquire(); });
    connect(m_product, &QLineEdit::textChanged, m_saleTypes, &ReportChoiceBar::clearChoice);
    m_product->setFocus();
}

ReportParams TPOS2090RFORM::params() const
{
    ReportParams p = ReportForm::params();
    // Any date from the base class is dropped, as this report has none.
    p.date.clear();
    // The product text is passed as typed, with no trimming here.
    p.options.insert(StockByStoreReport::kProductOption, m_product->text());
    p.choices << m_saleTypes->choice();
    return p;
}

} // namespace pos::reports
