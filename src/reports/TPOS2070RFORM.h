#pragma once

#include "reports/CustomerReports.h"
#include "reports/ReportForm.h"

class QLineEdit;
class QTableWidget;

namespace pos::reports {

// 고객 구매 원장: one customer's purchases in the store during the period
// "구매기간". The customer is typed by code or name; a look-up that finds
// several customers shows them in a list to choose from. Enter in the
// to-date box or "  조회" runs it.
class TPOS2070RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2070RFORM(app::AppServices& services, QWidget* parent = nullptr);

    void setCustomer(const QString& code, const QString& name);
    void setPeriod(const QString& from, const QString& to);
    QLineEdit* codeBox() const { return m_code; }
    QLineEdit* nameBox() const { return m_name; }
    app::DateEdit* toDateBox() const { return m_to; }
    QTableWidget* lookupList() const { return m_lookup; }

protected:
    ReportParams params() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter in the code box (byName false) or the name box.
    void lookUp(bool byName);
    void take(int row);

    QLineEdit* m_code;
    QLineEdit* m_name;
    app::DateEdit* m_to;
    QTableWidget* m_lookup;
    QList<LedgerCustomer> m_found;
};

} // namespace pos::reports
