#pragma once

#include "peers/PeerSales.h"

#include <QWidget>

class QPushButton;
namespace pos::app {
struct AppServices;
class TXStrGrid;
} // namespace pos::app

namespace pos::peers {

// 동업계 설정: every peer brand of the basic codes, with "*" beside the ones
// the store follows. A double-click (or Space) toggles the mark; "저장" replaces the
// store's list by the marked brands and closes the screen.
class TPOS1150MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1150MForm(app::AppServices& services, QWidget* parent = nullptr);

    // The commands, as their buttons and the double-click run them.
    void toggleCurrent();
    SaveOutcome save();

    // The marked rows, in grid order.
    QList<PeerBrand> markedBrands() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();

    app::AppServices& m_services;
    app::TXStrGrid* m_grid;
    QPushButton* m_save;
    QPushButton* m_close;
};

} // namespace pos::peers
