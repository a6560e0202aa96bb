/*
 * Builds the screen that a stock status row opens for its history. The constructor keeps the row's
 * keys and the reference date and shows the keys in a large label. params() puts both into the
 * parameters of an inquiry, under the option names that DrillDownKeys defines.
 */
#include "reports/StockDrillDownForm.h"

#include "app/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace pos::app;

namespace pos::reports {

ReportScreen DrillDownScreen(const char* id, const char* title)
{
    ReportScreen s;
    s.id = QString::fromLatin1(id);
    s.title = QString::fromUtf8(title);
    s.dateKind = ReportDateKind::None;
    s.enterRunsInquiry = false;
    return s;
}

StockDrillDownForm::StockDrillDownForm(AppServices& services, ReportScreen screen,
                                       std::unique_ptr<ReportBuilder> builder, const DrillDownKeys& keys,
                                       const QString& referenceDate, QWidget* parent)
    : ReportForm(services, std::move(screen), std::move(builder), parent), m_keys(keys),
      m_referenceDate(referenceDate)
{
    QStringList shown{m_keys.style, m_keys.colour};
    // The size position decides whether the size is shown: without one, the label holds just style
    // and colour.
    if (!m_keys.sizePosition.isEmpty())
        shown << m_keys.size;
    m_keysLabel = new QLabel(shown.join(QStringLiteral("  -  ")), this);
    m_keysLabel->setObjectName(QStringLiteral("keysLabel"));
    QFont big = m_keysLabel->font();
    big.setPointSize(16);
    big.setBold(true);
    m_keysLabel->setFont(big);
    m_keysLabel->setAccessibleName(m_keysLabel->text());
    selectorBar()->addWidget(m_keysLabel);
}

ReportParams StockDrillDownForm::params() const
{
    // The base fills the parameters first; called later, it would undo the reference date set
    // below.
    ReportParams p = ReportForm::params();
    p.date = m_referenceDate;
    p.options.insert(DrillDownKeys::kStyle, m_keys.style);
    p.options.insert(DrillDownKeys::kColour, m_keys.colour);
    p.options.insert(DrillDownKeys::kSize, m_keys.size);
    p.options.insert(DrillDownKeys::kSizePosition, m_keys.sizePosition);
    return p;
}

} // namespace pos::reports
