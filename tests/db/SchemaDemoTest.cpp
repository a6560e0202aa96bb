/*
 * Checks the created schema and the demo data in it by running counts and single-value queries.
 * Before each test the fixture lets DbTest prepare the session and then loads the demo data for a
 * fixed day, which allows expectations to name dates and numbers outright. The text given to
 * count() is what would follow FROM, so it may be a table, a table with a condition or a bracketed
 * subquery with an alias.
 */
#include "TestDatabase.h"

#include "db/DemoData.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QDate>

using namespace pos::db;

namespace {

class DemoDb : public DbTest
{
protected:
    // The data layer and pos-admin run as the database owner.
    QString loginStore() const override { return QString(); }
    void SetUp() override
    {
        // Has to come first, since the demo data is written through the session that the base
        // class provides.
        DbTest::SetUp();
        QString error;
        // A fatal failure here keeps the test body from running on a half-filled database.
        ASSERT_TRUE(CreateDemoData(session(), QDate(2026, 12, 15), &error)) << error.toStdString();
    }
};

TEST_F(DemoDb, SchemaIsDetectedAndCannotBeCreatedTwice)
{
    EXPECT_TRUE(SchemaExists(session()));
    QString error;
    EXPECT_FALSE(ApplySchema(session(), false, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed attempt changed nothing.
    EXPECT_GT(count(QStringLiteral("영업판매")), 0);
}

TEST_F(DemoDb, StoresHaveTheirSettingsAndOneHasEndedBusiness)
{
    EXPECT_EQ(count(QStringLiteral("공통거래처마스터 WHERE 거래처구분 = 'M'")), 4);
    EXPECT_EQ(count(QStringLiteral("공통거래처마스터 WHERE 거래처구분 = 'C'")), 2);
    EXPECT_EQ(count(QStringLiteral("공통거래처마스터 WHERE 진행구분 = '3'")), 1);
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001' AND 구분 BETWEEN '01' AND '10'")), 10);
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 구분 = 'PS'")), 4);
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 구분 = '11'")), 1);
    // DISTINCT sits in a subquery so that the different values are counted rather than the stores:
    // four stores share three values here and two in the next check. A store with NULL would add a
    // value of its own.
    EXPECT_EQ(
        count(QStringLiteral("(SELECT DISTINCT 단수구분 FROM 공통거래처마스터 WHERE 거래처구분 = 'M') x")),
        3);
    EXPECT_EQ(
        count(QStringLiteral("(SELECT DISTINCT 부가세구분 FROM 공통거래처마스터 WHERE 거래처구분 = 'M') x")),
        2);
}

TEST_F(DemoDb, EverySaleCategoryHasPriceRowsAndProductsMatchTheBarcodeLayout)
{
    EXPECT_EQ(count(QStringLiteral("(SELECT DISTINCT 판매구분 FROM 영업제품단가) x")), 5);
    EXPECT_GT(count(QStringLiteral("영업제품단가 WHERE 균일품번 <> 품번")), 0);
    // Every price row's product exists in the detail table.
    EXPECT_EQ(count(QStringLiteral("영업제품단가 p WHERE NOT EXISTS (SELECT 1 FROM 영업작지디테일 d "
                                   "WHERE d.품번 = p.품번 AND d.색상 = p.색상)")),
              0);
    // Styles are 8 characters, colours 2 and sizes 3: "0108", "0902", "1103".
    EXPECT_EQ(count(QStringLiteral(
                  "영업작지디테일 WHERE LENGTH(품번) <> 8 OR LENGTH(색상) <> 2 OR LENGTH(사이즈) <> 3")),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 설정값1 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = '09'")),
              QStringLiteral("1103"));
}

TEST_F(DemoDb, RunningTotalsAgreeWithTheDayRows)
{
    // Categories A to G add to the stock and the others subtract from it. Rows whose 발생년 is 'ZZZZ'
    // hold the running total, so the same signed sum over the day rows must give the same
    // quantity.
    const QString running = scalar(QStringLiteral(
        "SELECT SUM(CASE WHEN 누계구분 IN ('A','B','C','D','E','F','G') THEN 수량 ELSE -수량 END) "
        "FROM 영업매장년계 WHERE 발생년 = 'ZZZZ' AND 매장코드 = 'A1001'"));
    const QString days = scalar(QStringLiteral(
        "SELECT SUM(CASE WHEN 누계구분 IN ('A','B','C','D','E','F','G') THEN 수량 ELSE -수량 END) "
        "FROM 영업매장일계 WHERE 매장코드 = 'A1001'"));
    EXPECT_EQ(running, days);
    // The comparison above works on text and would also pass if both sums were empty; a positive
    // total rules that out.
    EXPECT_GT(running.toInt(), 0);
    // Day rows of sales match the sales documents.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT SUM(수량) FROM 영업매장일계 WHERE 매장코드 = 'A1001' AND 누계구분 = 'O'")),
              scalar(QStringLiteral(
                  "SELECT SUM(판매수량) FROM 영업판매 WHERE 매장코드 = 'A1001' AND 작업구분 = '0'")));
    EXPECT_GT(count(QStringLiteral("영업창고년계 WHERE 발생년 = 'ZZZZ'")), 0);
}

TEST_F(DemoDb, NoticesCustomersAndDocumentsArePresent)
{
    // An unread notice is one whose 확인일자 is NULL: one store has two left, the other none.
    EXPECT_EQ(count(QStringLiteral("공지사항확인 WHERE 매장코드 = 'A1001' AND 확인일자 IS NULL")), 2);
    EXPECT_EQ(count(QStringLiteral("공지사항확인 WHERE 매장코드 = 'A1002' AND 확인일자 IS NULL")), 0);
    EXPECT_GE(count(QStringLiteral("공통고객정보 WHERE 주거래처매장 = 'A1001'")), 5);
    EXPECT_GT(count(QStringLiteral("고객포인트")), 0);
    EXPECT_GT(count(QStringLiteral("영업출고반품 WHERE 작업구분 = '0'")), 0);
    EXPECT_GT(count(QStringLiteral("영업출고반품 WHERE 작업구분 = '1'")), 0);
    // The demo day itself starts without sales, so the history ends before it.
    EXPECT_EQ(count(QStringLiteral("영업판매 WHERE 판매일자 = '20261215'")), 0);
}

} // namespace
