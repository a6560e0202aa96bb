#pragma once

#include "reports/ReportForm.h"

class QComboBox;
class QTableWidget;

namespace pos::app {
class UpperLineEdit;
}

namespace pos::reports {

// 재고 현황: the store's stock per variant as of the reference date (today
// on opening), with the other stores' and head office's stock, the style
// filter and its look-up list, and the two selectors. Beside the sheet a
// chart of the store's stock per size. Double-clicking 품번, 입점, 반품 or
// 판매 of a row opens the ledger, arrivals, returns or sales of that row.
class TPOS2040RFORM : public ReportForm
{
    Q_OBJECT
public:
    explicit TPOS2040RFORM(app::AppServices& services, QWidget* parent = nullptr);

    app::UpperLineEdit* styleBox() const { return m_style; }
    QTableWidget* styleList() const { return m_list; }
    QComboBox* stockSelector() const { return m_stock; }
    QComboBox* reorderSelector() const { return m_reorder; }
    // Whether the head-office block ('SD'/'TF' code row) disabled the inquiry.
    bool blocked() const { return m_blocked; }

    // The drill-down of the cell (1-based), run and shown modally; nullptr when
    // the column has none or its inquiry found nothing.
    ReportForm* openDrillDown(int row, int col);
    // Space or Enter in the style box.
    void lookUpStyle();

protected:
    ReportParams params() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkBlockedPeriod();
    void takeListedStyle();
    void hideList(bool focusStyleBox);

    app::UpperLineEdit* m_style;
    QTableWidget* m_list;
    QComboBox* m_stock;
    QComboBox* m_reorder;
    bool m_blocked = false;
};

} // namespace pos::reports
