/*
 * Shows the daily settlement report and, after an inquiry, warns when this counter's journal holds
 * unsent sales for that store and day. The constructor places a hidden note above the sheet;
 * afterInquiry then fills and shows it, or hides it again.
 */
#include "reports/TPOS2010RFORM.h"

#include "reports/DailySettlement.h"

#include "app/AppServices.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

TPOS2010RFORM::TPOS2010RFORM(AppServices& services, QWidget* parent)
    : ReportForm(services,
                 ReportScreen{QStringLiteral("POS2010R"), QStringLiteral("일일 매장 정산서 [ POS2010R ]"),
                              QStringLiteral("정산일자"), ReportDateKind::Day, true, QString()},
                 std::make_unique<DailySettlementReport>(), parent),
      m_unsentNote(new QLabel(this))
{
    m_unsentNote->setObjectName(QStringLiteral("unsentNote"));
    m_unsentNote->setWordWrap(true);
    m_unsentNote->setMargin(6);
    m_unsentNote->setStyleSheet(QStringLiteral("background: #fff3e0; color: #b71c1c; font-weight: bold;"));
    // Stays hidden until an inquiry finds unsent sales.
    m_unsentNote->hide();
    // Between the top bar and the sheet.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->insertWidget(1, m_unsentNote);
}

void TPOS2010RFORM::afterInquiry(const ReportOutcome&)
{
    journal::JournalState* state = services().journal;
    journal::SaleJournal* saleJournal = state ? state->journal() : nullptr;
    // Stays false when there is no open journal to ask, so that case hides the note just as a
    // failed count does.
    bool ok = false;
    const int unsent = saleJournal && saleJournal->isOpen()
                           ? saleJournal->unsentCountOn(services().context.StoreCode, params().date, &ok)
                           : 0;
    if (!ok || unsent == 0) {
        m_unsentNote->hide();
        return;
    }
    const QString text =
        QStringLiteral("이 계산대에 아직 본사로 전송되지 않은 이 날의 판매자료가 %1건 있습니다. "
                       "전송되기 전까지 아래 정산서에는 포함되지 않습니다.")
            .arg(unsent);
    // The accessible name repeats the text and must be updated with it, or screen readers would
    // announce an old count.
    m_unsentNote->setText(text);
    m_unsentNote->setAccessibleName(text);
    m_unsentNote->show();
}

} // namespace pos::reports
