// Peer-brand data without a screen: reading the entry grid's cells, the
// lists the screens load, and saves that replace a store's date or list whole.
#include "PeersFixture.h"

#include "db/Statement.h"
#include "peers/PeerSales.h"

#include <QSqlQuery>

#include <atomic>
#include <thread>

using namespace pos::db;
using namespace pos::peers;

namespace {

// ---------------------------------------------------------------- cell rules

struct CellCase
{
    const char* name;
    const char* text;
    // Only 32 bits wide, while the stored amount has 64. The largest value is 2147483647, which is
    // why 3000000000 gives different results for Enter and for the save.
    qint32 enterValue; // what Enter writes back (before formatting)
    qint64 saved;      // -1 refused at save, 0 no row, else the stored amount
};

class AmountCells : public ::testing::TestWithParam<CellCase>
{
};

// Runs one text through both readers: ReadAmountCell, which turns what it cannot read into 0, and
// CollectPeerAmounts, which refuses it. The same cell may thus show 0 after Enter and yet block a
// save if Enter was never pressed.
TEST_P(AmountCells, EnterReadsAndSaveTakes)
{
    const CellCase c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(ReadAmountCell(text), c.enterValue);

    PeerSalesRow row;
    row.brandCode = QStringLiteral("01");
    // The position in cells is the sale type, so cell 2 must come back as badType 2 or as saleType
    // '2'. The other four cells stay empty and must add no amounts of their own.
    row.cells[2] = text;
    const PeerAmountRows rows = CollectPeerAmounts({row});
    if (c.saved < 0) {
        EXPECT_FALSE(rows.ok());
        EXPECT_EQ(rows.badRow, 0);
        EXPECT_EQ(rows.badType, 2);
        // A refused grid hands over no amounts at all, so a caller cannot store part of it.
        EXPECT_TRUE(rows.amounts.isEmpty());
    } else if (c.saved == 0) {
        // Zero and empty are valid but produce no row: a missing row stands for a zero amount.
        EXPECT_TRUE(rows.ok());
        EXPECT_TRUE(rows.amounts.isEmpty());
    } else {
        ASSERT_TRUE(rows.ok());
        // Stops the test here if the count is wrong, because the lines below index the list.
        ASSERT_EQ(rows.amounts.size(), 1);
        EXPECT_EQ(rows.amounts[0].saleType, QLatin1Char('2'));
        EXPECT_EQ(rows.amounts[0].amount, Fixed4::fromInt(c.saved));
    }
}

// A text counts as a number only as a whole: "12a" is not read as 12. Grouping commas are
// accepted, so "1,200" gives 1200 in both readers.
INSTANTIATE_TEST_SUITE_P(
    Texts, AmountCells,
    ::testing::Values(CellCase{"Plain", "1200", 1200, 1200}, CellCase{"Formatted", "1,200", 1200, 1200},
                      CellCase{"Empty", "", 0, 0}, CellCase{"Zero", "0", 0, 0},
                      CellCase{"Blanks", "  ", 0, 0}, CellCase{"LeadingZeros", "007", 7, 7},
                      CellCase{"AllZeros", "000", 0, 0},
                      // Enter keeps a negative number; the save refuses it
                      CellCase{"Negative", "-30", -30, -1},
                      // a lone minus typed and never confirmed
                      CellCase{"LoneMinus", "-", 0, -1}, CellCase{"Letters", "12a", 0, -1},
                      // beyond 32 bits Enter reads 0; the save still takes a whole number
                      CellCase{"Beyond32Bits", "3000000000", 0, 3000000000}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(AmountRows, EveryNonZeroCellInGridOrderAndBlankRowsSkipped)
{
    // Cells 0 and 3 hold amounts; "0" and the empty text give nothing. That leaves type 0 with
    // 1000 and type 3 with 5.
    PeerSalesRow first{QStringLiteral("02"), {"1,000", "0", "", "5", "0"}};
    // A grid line without a brand. It must be passed over, neither stored under an empty code nor
    // reported as an error.
    PeerSalesRow blank{QString(), {"0", "0", "0", "0", "0"}};
    PeerSalesRow second{QStringLiteral("01"), {"0", "0", "0", "0", "70"}};
    const PeerAmountRows rows = CollectPeerAmounts({first, blank, second});
    ASSERT_TRUE(rows.ok());
    QStringList got;
    for (const PeerAmount& a : rows.amounts)
        got << a.brandCode + QLatin1Char('/') + a.saleType + QLatin1Char('/') + a.amount.format("0");
    // Brand 02 stays ahead of 01: the amounts follow the grid from top to bottom and left to
    // right, and are not sorted by code.
    EXPECT_EQ(got, (QStringList{"02/0/1000", "02/3/5", "01/4/70"}));

    PeerSalesRow bad{QStringLiteral("03"), {"1", "2", "3", "4", "-"}};
    const PeerAmountRows refused = CollectPeerAmounts({first, bad});
    // Both positions count from 0. The row before is in order and so are the four cells "1" to
    // "4", so the lone minus is reported as row 1, type 4.
    EXPECT_EQ(refused.badRow, 1);
    EXPECT_EQ(refused.badType, 4);
}

// ---------------------------------------------------------------- database

class PeerSalesDb : public PeersTest
{
protected:
    // Bound to A1001. The fixture also sets up A1002, whose rows the tests use to check that a
    // save stays within its own store.
    PeerSalesStore store() { return PeerSalesStore(session(), messages(), QStringLiteral("A1001")); }
};

TEST_F(PeerSalesDb, LoadsFollowedBrandsAndTheDatesAmounts)
{
    addPeerSale("20261215", "A1001", "02", "0", 300000);
    addPeerSale("20261215", "A1001", "02", "1", 20000);
    addPeerSale("20261215", "A1001", "03", "0", 5000); // not followed
    addPeerSale("20261215", "A1002", "01", "0", 999);  // another store
    addPeerSale("20261214", "A1001", "01", "0", 777);  // another date

    QList<PeerBrand> brands;
    QString error;
    ASSERT_TRUE(LoadFollowedBrands(session(), "A1001", &brands, &error)) << error.toStdString();
    // The followed brands come from the fixture, 01 and 02. The sale of brand 03 above does not
    // add it to this list.
    ASSERT_EQ(brands.size(), 2);
    EXPECT_EQ(brands[0].code, QStringLiteral("01"));
    EXPECT_EQ(brands[1].name, QStringLiteral("누리옴므"));

    QList<PeerDayAmounts> amounts;
    ASSERT_TRUE(LoadPeerAmounts(session(), "A1001", "20261215", &amounts, &error)) << error.toStdString();
    // Sorted by code here, so the test does not depend on the order in which the amounts are
    // loaded.
    std::sort(amounts.begin(), amounts.end(),
              [](const PeerDayAmounts& a, const PeerDayAmounts& b) { return a.code < b.code; });
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_EQ(amounts[0].code, QStringLiteral("02"));
    // One slot per sale type: type "0" goes to slot 0 and type "1" to slot 1, and types without a
    // row read 0. The total is 300000 + 20000 = 320000.
    EXPECT_EQ(amounts[0].amounts, (std::array<qint64, 5>{300000, 20000, 0, 0, 0}));
    EXPECT_EQ(amounts[0].total, 320000);
    // Loaded although the store does not follow it, so amounts entered for a brand are not hidden
    // when it is dropped from the list.
    EXPECT_EQ(amounts[1].code, QStringLiteral("03"));

    // The list still holds the two brands from the load before. A date without rows must succeed
    // and empty it, not leave the old amounts.
    ASSERT_TRUE(LoadPeerAmounts(session(), "A1001", "20261213", &amounts, &error));
    EXPECT_TRUE(amounts.isEmpty());
}

TEST_F(PeerSalesDb, SavingReplacesTheStoresDateWholeAndTwiceIsOnce)
{
    addPeerSale("20261215", "A1001", "01", "0", 100);
    addPeerSale("20261215", "A1001", "09", "2", 200); // a brand no longer followed
    addPeerSale("20261214", "A1001", "01", "0", 300);
    addPeerSale("20261215", "A1002", "01", "0", 400);

    const QList<PeerAmount> amounts{{"01", '1', Fixed4::fromInt(1200)}, {"02", '4', Fixed4::fromInt(70)}};
    // The second round finds its own rows already stored. It must end with the same two rows,
    // neither doubled nor refused as duplicates.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(store().saveDate("20261215", amounts), SaveOutcome::Done);
        // Brand 09 is gone although the new amounts do not name it: the whole date of the store is
        // replaced, not just matching brands. The last word is the 입력사번, here the store's code.
        EXPECT_EQ(storedDay("20261215", "A1001"), (QStringList{"01 1 1200 A1001", "02 4 70 A1001"}));
    }
    EXPECT_EQ(storedDay("20261214", "A1001"), QStringList{"01 0 300 A1001"});
    EXPECT_EQ(storedDay("20261215", "A1002"), QStringList{"01 0 400 A1002"});
    // Rows written by addPeerSale leave 입력일 out, so this checks that the save fills it in for each
    // row it writes.
    EXPECT_EQ(count("영업타사일매출 WHERE 판매일자 = '20261215' AND 매장코드 = 'A1001' AND 입력일 IS NULL"),
              0);
    EXPECT_TRUE(messages().empty());

    // Nothing left to store empties the date.
    ASSERT_EQ(store().saveDate("20261215", {}), SaveOutcome::Done);
    EXPECT_TRUE(storedDay("20261215", "A1001").isEmpty());
}

TEST_F(PeerSalesDb, RefusedInsertKeepsTheOldRows)
{
    addPeerSale("20261215", "A1001", "01", "0", 100);
    // Brand 01 passes the trigger and brand 02 is refused, so the save fails although part of it
    // is acceptable. The old amount of 100 must be back afterwards, not the new 5.
    refuseInsertsOfBrand("02");
    EXPECT_EQ(
        store().saveDate("20261215", {{"01", '0', Fixed4::fromInt(5)}, {"02", '0', Fixed4::fromInt(6)}}),
        SaveOutcome::Failed);
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(storedDay("20261215", "A1001"), QStringList{"01 0 100 A1001"});
    // A refused row is an error of the statement, not of the connection, so the session must
    // remain usable.
    EXPECT_TRUE(session().isConnected());
}

TEST_F(PeerSalesDb, DroppedConnectionDuringSaveIsRecovered)
{
    if (!isPostgres())
        GTEST_SKIP() << "needs a server connection to drop";
    addPeerSale("20261215", "A1001", "01", "0", 100);
    dropConnection();
    EXPECT_EQ(store().saveDate("20261215", {{"02", '0', Fixed4::fromInt(6)}}), SaveOutcome::Failed);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(storedDay("20261215", "A1001"), QStringList{"01 0 100 A1001"});
    // The identical call now succeeds on the same session, which shows that it was connected again
    // after the drop.
    EXPECT_EQ(store().saveDate("20261215", {{"02", '0', Fixed4::fromInt(6)}}), SaveOutcome::Done);
    EXPECT_EQ(storedDay("20261215", "A1001"), QStringList{"02 0 6 A1001"});
}

// Counter 1 is in the middle of its save (old rows deleted, its rows written,
// not yet committed) when counter 2 saves the same date with other brands and
// types. Counter 2 waits for counter 1 and then replaces its rows whole.
TEST_F(PeerSalesDb, TwoCountersSavingOneDateTheLaterWinsWhole)
{
    if (!isPostgres())
        GTEST_SKIP() << "two counters at once need a server";
    addPeerSale("20261215", "A1001", "01", "0", 100);
    addPeerSale("20261215", "A1001", "03", "3", 300);

    std::unique_ptr<Session> first = openSecondSession();
    RecordingMessages firstMessages;
    PeerSalesStore counter1(*first, firstMessages, QStringLiteral("A1001"));
    // replaceDate works inside a transaction the caller has begun and does not commit it. That
    // lets the test hold counter 1 between writing its rows and committing them.
    ASSERT_TRUE(first->begin());
    QString error;
    ASSERT_TRUE(counter1.replaceDate(
        "20261215", {{"01", '0', Fixed4::fromInt(111)}, {"02", '1', Fixed4::fromInt(222)}}, &error))
        << error.toStdString();

    // Atomic because this thread reads it while the other still runs. The outcome and the texts
    // are plain variables and are read only after join().
    std::atomic<bool> done{false};
    // Starts as Failed, so a second counter that cannot even connect does not pass for a finished
    // save.
    SaveOutcome outcome = SaveOutcome::Failed;
    QStringList secondMessages;
    const DbConfig config = storeConfig(loginStore());
    std::thread counter2([&] {
        // A connection belongs to the thread that opened it.
        Session s;
        if (s.connect(config)) {
            RecordingMessages m;
            PeerSalesStore st(s, m, QStringLiteral("A1001"));
            outcome =
                st.saveDate("20261215", {{"01", '0', Fixed4::fromInt(9)}, {"02", '2', Fixed4::fromInt(8)}});
            secondMessages = m.texts();
        }
        done = true;
    });
    // Gives counter 2 time to connect and reach the point where it must wait. If it has finished
    // by now, it did not wait for the open transaction of counter 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(done) << "the second save did not wait for the first";
    // The commit ends the wait, so it has to come before join(); the other way round both threads
    // would wait for each other.
    ASSERT_TRUE(first->commit());
    counter2.join();

    EXPECT_EQ(outcome, SaveOutcome::Done) << secondMessages.join('|').toStdString();
    // Nothing of counter 1 is left, not even brand 02 type 1, which counter 2 did not write. A
    // mixture of both saves would still show its 222.
    EXPECT_EQ(storedDay("20261215", "A1001"), (QStringList{"01 0 9 A1001", "02 2 8 A1001"}));
}

TEST_F(PeerSalesDb, ChoicesMarkFollowedBrandsAndKeepRenamedOrDroppedOnes)
{
    // Removes the choices the fixture made for both stores, so only the four below count.
    execSql("DELETE FROM 동업계코드");
    followBrand("A1001", "02", "누리옴므");
    followBrand("A1001", "03", "바른신사(구)"); // renamed since
    followBrand("A1001", "77", "폐점브랜드");   // no longer a basic code
    followBrand("A1002", "01", "한결");         // another store's choice
    QList<PeerChoice> choices;
    QString error;
    ASSERT_TRUE(LoadPeerChoices(session(), "A1001", &choices, &error)) << error.toStdString();
    QStringList got;
    for (const PeerChoice& c : choices)
        got << c.code + QLatin1Char(' ') + c.name + (c.followed ? " *" : "");
    // A brand is marked only if code and name both match. Code 03 therefore appears twice,
    // unmarked under its present name and marked under the stored one. 01 is unmarked because only
    // A1002 follows it, and 77 is listed from the store's own row alone.
    EXPECT_EQ(got, (QStringList{"01 한결", "02 누리옴므 *", "03 바른신사", "03 바른신사(구) *", "04 도시정장",
                                "05 모던클래식", "77 폐점브랜드 *"}));
}

TEST_F(PeerSalesDb, SavingTheListReplacesTheStoresRowsOnly)
{
    PeerSalesStore s = store();
    // The same brand marked under two names is stored once.
    ASSERT_EQ(s.saveFollowed({{"03", "바른신사"}, {"03", "바른신사(구)"}, {"05", "모던클래식"}}),
              SaveOutcome::Done);
    // Of the two names given for 03 the first is kept. Brands 01 and 02 from the fixture are gone,
    // because the list is replaced and not added to.
    EXPECT_EQ(followed("A1001"), (QStringList{"03 바른신사", "05 모던클래식"}));
    EXPECT_EQ(followed("A1002"), QStringList{"01 한결"});
    // An empty list is a valid choice: it removes every brand of this store and is not refused.
    ASSERT_EQ(s.saveFollowed({}), SaveOutcome::Done);
    EXPECT_TRUE(followed("A1001").isEmpty());
    EXPECT_TRUE(messages().empty());
}

} // namespace
