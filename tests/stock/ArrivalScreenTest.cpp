/*
 * Drives the arrival inquiry form against rows written straight into the shipment table. Return in
 * the date box or the search button fills the slip list with one summed row per slip, and a
 * double-click on a slip fills the line grid, the slip fields and the total row. The steps depend
 * on their order, since each works with what the previous ones left on screen.
 */
#include "StockScreenTest.h"

#include "app/Widgets.h"
#include "stock/TPOS1020MForm.h"

#include <QPushButton>

using namespace pos::db;
using namespace pos::app;
using namespace pos::stock;

namespace {

class ArrivalScreen : public ScreenTest
{
protected:
    // Inserts one shipment line for store A1001 in colour 10, size 100. The supply amount is
    // derived as unit supply price times quantity, so 3 pieces at 102000 are stored as 306000.
    void ship(const QString& date, const QString& no, const QString& line, const QString& style, qint64 qty,
              qint64 price, qint64 rate, qint64 unitSupply)
    {
        insertRow(QStringLiteral("영업출고반품"),
                  {"출고일자", "매장코드", "출고번호", "출고연번", "작업구분", "재매입구분", "품번", "색상",
                   "사이즈위치", "사이즈", "출고수량", "현판매단가", "매장수수료율", "공급단가", "공급금액"},
                  {date, "A1001", no, line, "0", "0", style, "10", "03", "100", Fixed4::fromInt(qty),
                   Fixed4::fromInt(price), Fixed4::fromInt(rate), Fixed4::fromInt(unitSupply),
                   Fixed4::fromInt(unitSupply * qty)});
    }
};

TEST_F(ArrivalScreen, SearchByEnterAndOpenTheThirdSlip)
{
    ship("20261130", "0001", "0001", "MJ241001", 1, 389000, 28, 250000);
    ship("20261202", "0001", "0001", "MJ241001", 2, 389000, 28, 250000);
    ship("20261202", "0002", "0001", "MS241101", 5, 89000, 28, 57000);
    ship("20261209", "0001", "0001", "MK241301", 3, 159000, 28, 102000);
    ship("20261209", "0001", "0002", "MK241301", 1, 159000, 30, 100000);
    ship("20261231", "0001", "0001", "MT241401", 10, 39000, 28, 25000);

    ShownForm<TPOS1020MForm> form(services());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("입 점 조 회 [ POS1020M ]"));
    auto* date = form.child<DateEdit>("arrivalDate");
    auto* slips = form.child<TXStrGrid>("slipList");
    auto* lines = form.child<TXStrGrid>("lineList");
    auto* total = form.child<TXStrGrid>("totalRow");
    EXPECT_EQ(date->value(), QStringLiteral("20261215"));

    date->setFocus();
    // The typed digits must replace the date already in the box, not join it.
    date->selectAll();
    QTest::keyClicks(date, "20261201");
    QTest::keyClick(date, Qt::Key_Return);
    // Four December slips plus the header row; the shipment of 30 November stays out.
    ASSERT_EQ(slips->gridRowCount(), 5);
    EXPECT_EQ(RowTexts(slips, 1, 0, 5), (QStringList{"1", "2026-12-02", "0001", "2", "500,000", "778,000"}));
    // The slip sums its two lines: quantity 3 + 1 = 4, supply 3 x 102000 + 1 x 100000 = 406000,
    // sale 4 x 159000 = 636000.
    EXPECT_EQ(RowTexts(slips, 3, 0, 5), (QStringList{"3", "2026-12-09", "0001", "4", "406,000", "636,000"}));
    EXPECT_EQ(slips->cell(4, 1), QStringLiteral("2026-12-31"));
    EXPECT_TRUE(slips->hasFocus());

    // Whatever line was selected before, the third slip's lines show.
    lines->setCurrent(1, 3);
    DoubleClickRow(slips, 3);
    EXPECT_EQ(form.child<QLineEdit>("slipNumber")->text(), QStringLiteral("0001"));
    EXPECT_EQ(form.child<DateEdit>("slipDate")->value(), QStringLiteral("20261209"));
    // The rate of the last line read.
    EXPECT_EQ(form.child<QLabel>("commission")->text(), QStringLiteral("30"));
    ASSERT_EQ(lines->gridRowCount(), 3);
    EXPECT_EQ(RowTexts(lines, 1, 0, 8),
              (QStringList{"1", "MK241301", "10", "100", "3", "159,000", "28", "102,000", "306,000"}));
    EXPECT_EQ(RowTexts(lines, 2, 0, 8),
              (QStringList{"2", "MK241301", "10", "100", "1", "159,000", "30", "100,000", "100,000"}));
    EXPECT_EQ(total->cell(1, 0), QStringLiteral("합  계"));
    EXPECT_EQ(total->cell(1, 4), QStringLiteral("4"));
    EXPECT_EQ(total->cell(1, 8), QStringLiteral("406,000"));
    EXPECT_TRUE(lines->hasFocus());

    // The slip was removed meanwhile: empty lines, totals 0.
    execSql(QStringLiteral("DELETE FROM 영업출고반품 WHERE 출고일자 = '20261202'"));
    // The list was not searched again, so row 1 still names a slip whose rows are gone.
    DoubleClickRow(slips, 1);
    EXPECT_EQ(lines->gridRowCount(), 2);
    EXPECT_TRUE(lines->cell(1, 1).isEmpty());
    EXPECT_EQ(total->cell(1, 4), QStringLiteral("0"));
    EXPECT_EQ(total->cell(1, 8), QStringLiteral("0"));

    // A month without shipments empties the list.
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, "20261001");
    QTest::mouseClick(form.child<QPushButton>("searchButton"), Qt::LeftButton);
    // October finds nothing although November and December have rows, so the search stops at the
    // end of the month. An empty list keeps one blank row under the header, hence 2.
    EXPECT_EQ(slips->gridRowCount(), 2);
    EXPECT_TRUE(slips->cell(1, 2).isEmpty());
    EXPECT_TRUE(messages().empty());
}

} // namespace
