// Stock by store: one style and colour across the warehouses and the other
// stores, a column per size of the style's size group.
#include "MovementFixture.h"

#include "reports/SheetModel.h"
#include "reports/StockByStore.h"

using namespace pos::reports;

namespace {

// Holds the data and the run shared by the plain tests and the sale type tests.
class StockByStoreTest : public MovementTest
{
protected:
    // Gives every expected figure one source: A1001 is the store the reports run for, A1002 the
    // one other store with colour 10, and colour 20 appears only to be filtered out.
    void loadStock()
    {
        partners();
        colourCode("10", "블랙");
        colourCode("20", "네이비");
        addProduct(kStyle, QStringLiteral("10"), QStringLiteral("090"), QStringLiteral("01"));
        // Three sizes here against four in ZZ, so the number of columns tells which group a sheet
        // was built from. Only the first pair names its type; the loop deduces the element type
        // from it.
        for (const auto& [pos, size] : {std::pair{"01", "090"}, {"02", "095"}, {"03", "100"}})
            sizeGroup("TP", pos, size);
        for (const auto& [pos, size] : {std::pair{"01", "S"}, {"02", "M"}, {"03", "L"}, {"04", "XL"}})
            sizeGroup("ZZ", pos, size);
        // The warehouse counts every sale type up to '5'.
        const QString c = QStringLiteral("C0001");
        // Colour 10 gives a warehouse total of 20 + 5 + 3 = 28. The 10 pieces of the "D" row are
        // not in that total, nor are the 40 of colour 20.
        warehouseYear(c, "B", "0", kStyle, "10", "090", "01", "20");
        warehouseYear(c, "K", "0", kStyle, "10", "090", "01", "5");
        warehouseYear(c, "D", "0", kStyle, "10", "095", "02", "10");
        warehouseYear(c, "B", "5", kStyle, "10", "100", "03", "3");
        warehouseYear(c, "B", "0", kStyle, "20", "090", "01", "40");
        // A1002 holds normal and price-cut stock; the signed-on store and
        // another colour are left out.
        const QString b = QStringLiteral("A1002");
        // The "O" row takes stock away: normal stock is 5 - 2 = 3, while the price-cut row below
        // stands alone with 4.
        storeYear(b, "A", "0", kStyle, "10", "090", "01", "5", "500000");
        storeYear(b, "O", "0", kStyle, "10", "090", "01", "2", "200000");
        storeYear(b, "A", "2", kStyle, "10", "100", "03", "4", "320000");
        storeYear(QStringLiteral("A1001"), "A", "0", kStyle, "10", "090", "01", "9", "900000");
        storeYear(QStringLiteral("A1003"), "A", "0", kStyle, "20", "090", "01", "6", "600000");
    }

    // Without `layout` the report reads the store's settings, as it does without a display.
    ReportOutcome run(SheetModel& sheet, const QString& box, const QString& choice, bool layout = true)
    {
        StockByStoreReport report;
        // Three pairs of start and length, counted from 1: MJ24100110100 is cut into style
        // MJ241001, colour 10 and size 100.
        if (layout)
            report.setLayout({1, 8, 9, 2, 11, 3});
        ReportParams params;
        params.storeCode = QStringLiteral("A1001");
        params.options.insert(StockByStoreReport::kProductOption, box);
        if (!choice.isEmpty())
            params.choices << choice;
        params.trace = &services().trace;
        return report.build(session(), params, sheet);
    }
};

TEST_F(StockByStoreTest, WarehousesAndOtherStoresBySize)
{
    loadStock();
    SheetModel sheet;
    // A separate report object may prepare the sheet, since the template lives in the sheet and
    // run() builds with a report of its own.
    StockByStoreReport().setupTemplate(sheet);
    // A scanned code: style, colour and size; the layout comes from the store's settings here.
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "07", "0108"});
    // The value packs start and length in two digits each: 0902 is the colour from position 9, 2
    // characters long, as in the layout run() would set.
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "08", "0902"});
    // The size at the end of the scanned code does not narrow the report: all three sizes still
    // get a column.
    ASSERT_TRUE(run(sheet, QStringLiteral("MJ24100110100"), QStringLiteral("전체"), false).ok());
    expectGolden(QStringLiteral("POS2090R_MJ24100110.csv"), sheet);
    EXPECT_EQ(sheet.maxCol(), 6) << "three sizes from column 4";
    EXPECT_EQ(sheet.columnHeading(4), QStringLiteral("090"));
    EXPECT_EQ(sheet.columnWidth(4), 1500);
    EXPECT_TRUE(traceFile(QStringLiteral("POS.SQL")).contains(QStringLiteral(":p_위치03")));
}

struct SaleTypeCase
{
    const char* choice;
    const char* rows; // column A of every row, joined by "|"
    // Left empty when no store row is expected, because the total is then not compared.
    const char* storeTotal;
};

class StockByStoreSaleTypes : public StockByStoreTest, public ::testing::WithParamInterface<SaleTypeCase>
{
};

// The sale type applies to the stores only: warehouses are listed whatever is chosen.
TEST_P(StockByStoreSaleTypes, FilterTheStoresNotTheWarehouses)
{
    loadStock();
    SheetModel sheet;
    ASSERT_TRUE(run(sheet, QStringLiteral("MJ24100110"), QString::fromUtf8(GetParam().choice)).ok());
    QStringList rows;
    // Joining the rows lets one comparison check their number, order and names together.
    for (int r = 1; r <= sheet.maxRow(); ++r)
        rows << sheet.text(r, 1);
    EXPECT_EQ(rows.join(QLatin1Char('|')), QString::fromUtf8(GetParam().rows));
    EXPECT_EQ(sheet.text(1, 3), QStringLiteral("28")) << "warehouse total";
    // With "기타" the warehouse row is the only one, so there is no second row to read.
    if (sheet.maxRow() > 1) {
        EXPECT_EQ(sheet.text(2, 3), QString::fromUtf8(GetParam().storeTotal));
    }
}

// A1002 has sale types "0" and "2" only, which answer to the first two choices; the third finds no
// store.
INSTANTIATE_TEST_SUITE_P(Choices, StockByStoreSaleTypes,
                         ::testing::Values(SaleTypeCase{"정상", "물류창고|신세계강남", "3"},
                                           SaleTypeCase{"가격인하", "물류창고|신세계강남", "4"},
                                           SaleTypeCase{"기타", "물류창고", ""}),
                         [](const auto& info) {
                             // GoogleTest allows only ASCII letters, digits and underscores in
                             // test names, so the Korean choices cannot serve. The index follows
                             // the order of the values above.
                             return std::string(info.index == 0   ? "Normal"
                                                : info.index == 1 ? "PriceCut"
                                                                  : "Other");
                         });

TEST_F(StockByStoreTest, ShortCodeIsPaddedAndFindsNothing)
{
    loadStock();
    SheetModel sheet;
    StockByStoreReport report;
    report.setupTemplate(sheet);
    report.setLayout({1, 8, 9, 2, 11, 3});
    // Six characters are filled up with two blanks to the style's length of 8.
    EXPECT_EQ(StockByStoreReport::styleKey(QStringLiteral("MJ2410"), {1, 8, 9, 2, 11, 3}),
              QStringLiteral("MJ2410  "));
    // The code ends at position 8 and the colour starts at 9, so the key is blank but keeps its
    // width of 2.
    EXPECT_EQ(StockByStoreReport::colourKey(QStringLiteral("MJ241001"), {1, 8, 9, 2, 11, 3}),
              QStringLiteral("  "));
    // The columns before any search: three fixed ones and the four sizes of ZZ make 7.
    ASSERT_TRUE(report.openingColumns(session(), sheet).ok());
    EXPECT_EQ(sheet.maxCol(), 7) << "the opening size group ZZ";
    EXPECT_EQ(sheet.columnHeading(7), QStringLiteral("XL"));
    ReportParams params;
    params.storeCode = QStringLiteral("A1001");
    params.options.insert(StockByStoreReport::kProductOption, QStringLiteral("MJ2410"));
    // Finding nothing still counts as success here; the sheet is left with a single blank row.
    ASSERT_TRUE(report.build(session(), params, sheet).ok());
    EXPECT_EQ(sheet.maxRow(), 1);
    EXPECT_TRUE(sheet.isEmpty(1, 1)) << "no rows and no message";
}

} // namespace
