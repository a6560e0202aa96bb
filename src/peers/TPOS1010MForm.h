#pragma once

#include "peers/PeerSales.h"

#include <QWidget>

class QPushButton;
namespace pos::app {
struct AppServices;
class CalendarButton;
class DateEdit;
class TXStrGrid;
} // namespace pos::app

namespace pos::peers {

// 동업계 매출등록: the day's sales of the peer brands the store follows, one
// row per brand and one column per sale type. Enter in the date box loads a
// date; "등록" replaces that date's stored amounts by the grid's.
class TPOS1010MForm : public QWidget
{
    Q_OBJECT
public:
    // Grid columns (column 8 stays empty, column 9 holds the brand code unseen).
    enum Col
    {
        No = 0,
        BrandName = 1,
        Total = 2,
        FirstAmount = 3, // 정상; then 할인, 가격인하, 균일, 기타
        LastAmount = 7,
        Spare = 8,
        BrandCode = 9,
        Count = 10
    };

    explicit TPOS1010MForm(app::AppServices& services, QWidget* parent = nullptr);

    // The commands, as the date box, the grid and the buttons run them.
    void loadDate(const QString& date);
    SaveOutcome save();
    // Enter on a grid cell: reformat it, move on, recompute the totals.
    void enterOnCell(int row, int col);

    QList<PeerSalesRow> rows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recomputeTotals();

    app::AppServices& m_services;
    app::DateEdit* m_date;
    app::CalendarButton* m_calendar;
    app::TXStrGrid* m_grid;
    QPushButton* m_save;
    QPushButton* m_close;
};

} // namespace pos::peers
