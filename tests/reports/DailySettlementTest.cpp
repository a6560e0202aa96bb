// The daily settlement builder on the database: the reviewed sheet of a full
// day, and the days whose empty parts must still read right.
#include "SettlementFixture.h"

#include "reports/DailySettlement.h"
#include "reports/SheetExport.h"
#include "reports/SheetModel.h"

#include <functional>
#include <map>

using namespace pos::db;
using namespace pos::app;
using namespace pos::reports;

namespace {

// "B12" -> row 12, column 2.
std::pair<int, int> cell(const QString& name)
{
    // The first letter gives the column and the rest gives the row, so names are limited to one
    // column letter, A to Z. "F15" becomes {15, 6}: mid(1) is "15", and 'F' - 'A' + 1 is 6. Both
    // numbers start at 1, as the sheet counts them.
    return {name.mid(1).toInt(), name[0].unicode() - u'A' + 1};
}

QString textAt(const SheetModel& s, const char* name)
{
    const auto [r, c] = cell(QString::fromLatin1(name));
    return s.text(r, c);
}

class DailySettlementTest : public SettlementTest
{
protected:
    // Makes a new sheet and a new report on every call, so nothing carries over between builds.
    // The template goes on before the data.
    SheetModel build(const QString& date)
    {
        SheetModel sheet;
        DailySettlementReport report;
        report.setupTemplate(sheet);
        ReportParams params;
        params.storeCode = QStringLiteral("A1001");
        params.date = date;
        const ReportOutcome outcome = report.build(session(), params, sheet);
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning a SheetModel cannot do. A failed build is therefore recorded and the sheet
        // still goes back to the caller.
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        return sheet;
    }
};

TEST_F(DailySettlementTest, FullDayMatchesTheReviewedSheet)
{
    loadFullDay();
    const SheetModel sheet = build(kDay);
    const QByteArray actual = SheetCsv(sheet);
    offerGolden(QStringLiteral("POS2010R_20261215.csv"), actual);
    EXPECT_EQ(actual.toStdString(), golden(QStringLiteral("POS2010R_20261215.csv")).toStdString())
        << "on " << database().backendName().toStdString();
    // Amounts are numbers on the sheet, not text.
    EXPECT_TRUE(sheet.isNumber(15, 6));
    // Row 15, column 6 is the cell the edge cases call F15.
    EXPECT_DOUBLE_EQ(sheet.number(15, 6), 3765000.0);
    EXPECT_TRUE(sheet.format(2, 1).bold);
}

TEST_F(DailySettlementTest, AnotherDayClearsTheCellsOfTheLastOne)
{
    loadFullDay();
    SheetModel sheet;
    DailySettlementReport report;
    report.setupTemplate(sheet);
    ReportParams params{QStringLiteral("A1001"), kDay, {}, {}, nullptr};
    ASSERT_TRUE(report.build(session(), params, sheet).ok());
    params.date = QStringLiteral("20261220");
    // The second build reuses the sheet and the report without another setupTemplate, so a cell
    // the report does not clear would still show the figures of the first day.
    ASSERT_TRUE(report.build(session(), params, sheet).ok());
    for (const char* name : {"B2", "C2", "B3", "C3", "F2", "F3", "F4", "F5", "B12", "C12", "E12", "F12"})
        EXPECT_TRUE(textAt(sheet, name).isEmpty()) << name;
    EXPECT_EQ(textAt(sheet, "A2"), QStringLiteral("정상판매")) << "labels stay";
    // The opening stock of a later date has every day row up to it counted in.
    EXPECT_EQ(textAt(sheet, "B11"), QStringLiteral("76"));
    // With nothing moved on this day the closing quantity equals the opening one in B11: 76 + 0 -
    // 0 = 76.
    EXPECT_EQ(textAt(sheet, "E15"), QStringLiteral("76"));
}

struct EdgeCase
{
    const char* name;
    // Runs inside the test body on the live fixture. It takes the base class, so a case can call
    // just the helpers that SettlementTest makes public.
    std::function<void(SettlementTest&)> load;
    // The keys are compared as pointers, not as text, so the order of the checks, and of any
    // failure messages, is not the order of the cell names.
    std::map<const char*, const char*> cells; // "" means empty
};

// googletest finds this overload through the type of its argument and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettlementEdgeTest : public DailySettlementTest, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P(SettlementEdgeTest, CellsReadAsExpected)
{
    // The rows must be in the database before build() reads them.
    GetParam().load(*this);
    const SheetModel sheet = build(kDay);
    for (const auto& [name, expected] : GetParam().cells)
        EXPECT_EQ(textAt(sheet, name), QString::fromUtf8(expected))
            << name << " on " << database().backendName().toStdString();
}

// The table is filled before any fixture exists; the lambdas delay the inserts until a test calls
// load.
const EdgeCase kEdgeCases[] = {
    // Only the running totals: no sales, no payments, no movement.
    {"QuietDay",
     [](SettlementTest& t) { t.loadYearTotals(); },
     {{"B2", ""},          {"C2", ""},    {"B3", ""},           {"C3", ""},   {"F2", ""},   {"F3", ""},
      {"F4", ""},          {"F5", ""},    {"B4", "0"},          {"C4", "0"},  {"C5", "0"},  {"C6", "0"},
      {"C8", "0"},         {"B11", "76"}, {"C11", "3,800,000"}, {"B12", ""},  {"C12", ""},  {"E12", ""},
      {"F12", ""},         {"B13", "0"},  {"C13", "0"},         {"E13", "0"}, {"F13", "0"}, {"B14", ""},
      {"C14", ""},         {"E14", "0"},  {"F14", "0"},         {"B15", "0"}, {"C15", "0"}, {"E15", "76"},
      {"F15", "3,800,000"}}},
    // Payments without sales lines show the payments and zero sales sums.
    {"PaymentsWithoutSales",
     [](SettlementTest& t) {
         // No year totals are loaded here, which is why the opening stock in B11 reads "0" and not
         // the 76 of the quiet day.
         t.addPayment(SettlementTest::kDay, QStringLiteral("A1001"), QStringLiteral("0001"),
                      QStringLiteral("1"), "12000");
     },
     {{"B2", ""}, {"F3", "12,000"}, {"F2", ""}, {"B4", "0"}, {"C8", "0"}, {"B11", "0"}, {"E15", "0"}}},
    // Re-purchase issues and returns count with the transfers in row 13; B14:C14 stay empty.
    {"RepurchaseWithTransfers",
     [](SettlementTest& t) {
         auto& a = t;
         a.loadYearTotals();
         // Three pieces in and one back at 20,000 each: 76 + 3 - 1 = 78 in E15, and 3,800,000 +
         // 60,000 - 20,000 = 3,840,000 in F15.
         a.addShipment(SettlementTest::kDay, QStringLiteral("A1001"), QStringLiteral("0001"),
                       QStringLiteral("0001"), QStringLiteral("0"), QStringLiteral("1"), "3", "20000");
         a.addShipment(SettlementTest::kDay, QStringLiteral("A1001"), QStringLiteral("0002"),
                       QStringLiteral("0001"), QStringLiteral("1"), QStringLiteral("1"), "1", "20000");
     },
     {{"B12", ""},
      {"E12", ""},
      {"B13", "3"},
      {"C13", "60,000"},
      {"E13", "1"},
      {"F13", "20,000"},
      {"B14", ""},
      {"C14", ""},
      {"E15", "78"},
      {"F15", "3,840,000"}}},
};

// The case name becomes part of the test name, so it must be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Days, SettlementEdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
