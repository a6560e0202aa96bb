#pragma once

#include "settings/ProductInfo.h"

#include <QWidget>

class QFrame;
class QPushButton;

namespace pos::app {
struct AppServices;
class TXStrGrid;
class UpperLineEdit;
} // namespace pos::app

namespace pos::settings {

// 제품 정보 조회: products (style, colour, size, selling price, item name) by
// a range of styles or by one product code. Nothing is written.
class TPOS1110MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1110MForm(app::AppServices& services, QWidget* parent = nullptr);

    const app::BarcodeLayout& layout() const { return m_layout; }

    // The commands, as their buttons and keys run them.
    void startRange();
    void lookUp();
    void askAgain();
    // Copies grid row `row` (1..) into the boxes.
    void takeRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows(const QList<ProductInfoRow>& rows);
    void loadLayout();

    app::AppServices& m_services;
    ProductInfo m_info;
    app::BarcodeLayout m_layout;
    app::UpperLineEdit* m_code;
    app::UpperLineEdit* m_style;
    app::UpperLineEdit* m_colour;
    app::UpperLineEdit* m_size;
    app::UpperLineEdit* m_price;
    app::UpperLineEdit* m_itemName;
    QFrame* m_rangePanel;
    app::UpperLineEdit* m_from;
    app::UpperLineEdit* m_to;
    QPushButton* m_start;
    QPushButton* m_again;
    QPushButton* m_close;
    app::TXStrGrid* m_grid;
};

} // namespace pos::settings
