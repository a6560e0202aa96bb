// The counter's local copy of the store's prices, styles, settings, tax row
// and registration limit: filled from the server under the store's own login
// (on PostgreSQL the server's row security decides what that login reads),
// read by item entry's own statements, replaced store by store in one
// transaction, never holding a password in the clear.
#include "ScreenTest.h"
#include "UnreachableServer.h"

#include "app/Password.h"
#include "db/Statement.h"
#include "journal/StoreCopy.h"
#include "journal/StoreCopyRefresher.h"
#include "sales/SalesData.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <set>

#include <sys/stat.h>

using namespace pos::db;
using namespace pos::journal;
using pos::sales::ItemLookup;
using pos::sales::SalePriceRow;

namespace {

class StoreCopyTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        addStore(QStringLiteral("A1001"), QStringLiteral("롯데백화점 본점"));
        addStore(QStringLiteral("A1002"), QStringLiteral("신세계 강남점"), QStringLiteral("1"),
                 QStringLiteral("1"));
        setting(QStringLiteral("A1001"), QStringLiteral("02"), QStringLiteral("롯데백화점 본점"));
        setting(QStringLiteral("A1001"), QStringLiteral("07"), QStringLiteral("0108"));
        setting(QStringLiteral("A1001"), QStringLiteral("PS"), HashOf1111());
        setting(QStringLiteral("A1002"), QStringLiteral("02"), QStringLiteral("신세계 강남점"));
        setting(QStringLiteral("A1002"), QStringLiteral("PS"), QStringLiteral("2222"));
        insertRow(QStringLiteral("등록제한"), {"기간"}, {Fixed4::fromInt(7)});
        // A jacket both stores sell, a coat of A1001 with a sale row, a knit
        // only A1002 sells, and a style whose only price ended long ago.
        addProduct(QStringLiteral("MJ241001"), QStringLiteral("10"), QStringLiteral("100"),
                   QStringLiteral("03"));
        addProduct(QStringLiteral("MJ241001"), QStringLiteral("10"), QStringLiteral("105"),
                   QStringLiteral("04"));
        addProduct(QStringLiteral("MC241002"), QStringLiteral("10"), QStringLiteral("100"),
                   QStringLiteral("03"));
        addProduct(QStringLiteral("MK241301"), QStringLiteral("20"), QStringLiteral("095"),
                   QStringLiteral("02"));
        addProduct(QStringLiteral("MP231999"), QStringLiteral("30"), QStringLiteral("090"),
                   QStringLiteral("01"));
        price(QStringLiteral("A1001"), QStringLiteral("MJ241001"), QStringLiteral("0"),
              QStringLiteral("20260101"), QStringLiteral("20261231"), QStringLiteral("10000"),
              QStringLiteral("10000"));
        price(QStringLiteral("A1001"), QStringLiteral("MC241002"), QStringLiteral("0"),
              QStringLiteral("20260101"), QStringLiteral("20261231"), QStringLiteral("20000"),
              QStringLiteral("20000"));
        price(QStringLiteral("A1001"), QStringLiteral("MC241002"), QStringLiteral("1"),
              QStringLiteral("20261201"), QStringLiteral("20261215"), QStringLiteral("20000"),
              QStringLiteral("14000"), QStringLiteral("30"));
        price(QStringLiteral("A1001"), QStringLiteral("MP231999"), QStringLiteral("0"),
              QStringLiteral("20230101"), QStringLiteral("20231231"), QStringLiteral("5000"),
              QStringLiteral("5000"));
        price(QStringLiteral("A1002"), QStringLiteral("MJ241001"), QStringLiteral("0"),
              QStringLiteral("20260101"), QStringLiteral("20261231"), QStringLiteral("11000"),
              QStringLiteral("11000"));
        price(QStringLiteral("A1002"), QStringLiteral("MK241301"), QStringLiteral("2"),
              QStringLiteral("20261201"), QStringLiteral("20261231"), QStringLiteral("100"),
              QStringLiteral("80"), QStringLiteral("20"));
        ASSERT_TRUE(m_dir.isValid());
    }

    static const QString& HashOf1111()
    {
        static const QString hash = pos::app::HashPassword(QStringLiteral("1111"));
        return hash;
    }
    void setting(const QString& store, const QString& kind, const QString& value)
    {
        insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {store, kind, value});
    }
    void price(const QString& store, const QString& style, const QString& kind, const QString& from,
               const QString& to, const QString& first, const QString& current,
               const QString& discount = QStringLiteral("0"))
    {
        addPrice(store, style,
                 style.startsWith(QLatin1String("MK"))   ? QStringLiteral("20")
                 : style.startsWith(QLatin1String("MP")) ? QStringLiteral("30")
                                                         : QStringLiteral("10"),
                 kind, from, to, first, current, discount);
    }
    QString copyPath() const { return m_dir.filePath(QStringLiteral("store-copy.db")); }
    // A row count of the copy, read through its own connection.
    int copyCount(StoreCopy& copy, const QString& tableAndWhere)
    {
        Statement st(copy.session(), QStringLiteral("SELECT COUNT(*) FROM ") + tableAndWhere);
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        return static_cast<int>(st.integer(0));
    }
    QString copyScalar(StoreCopy& copy, const QString& sql)
    {
        Statement st(copy.session(), sql);
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        return st.text(0);
    }
    void refresh(StoreCopy& copy, Session& server, const QString& store,
                 const QString& from = QStringLiteral("20261208"))
    {
        QString error;
        ASSERT_TRUE(copy.refresh(server, store, from, &error)) << error.toStdString();
    }

    QTemporaryDir m_dir;
};

// What item entry reads from the copy is what it reads from the server, for
// every product of the store; nothing of another store is in the file.
TEST_F(StoreCopyTest, HoldsTheStoresRowsAndItemEntryReadsThemAsFromTheServer)
{
    StoreCopy copy(copyPath());
    refresh(copy, session(), QStringLiteral("A1001"));

    EXPECT_EQ(copyCount(copy, QStringLiteral("영업제품단가")), 3)
        << "the price that ended in 2023 stays behind";
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업제품단가 WHERE 매장코드 <> 'A1001'")), 0);
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업작지디테일")), 3);
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업작지디테일 WHERE 품번 IN ('MK241301', 'MP231999')")), 0);
    EXPECT_EQ(copyCount(copy, QStringLiteral("환경설정 WHERE 매장코드 = 'A1001'")), 3);
    EXPECT_EQ(copyCount(copy, QStringLiteral("환경설정 WHERE 매장코드 <> 'A1001'")), 0);
    EXPECT_EQ(copyCount(copy, QStringLiteral("공통거래처마스터")), 1);
    EXPECT_EQ(copyScalar(copy, QStringLiteral("SELECT 거래처코드 FROM 공통거래처마스터")),
              QStringLiteral("A1001"));
    EXPECT_EQ(copyScalar(copy, QStringLiteral("SELECT 기간 FROM 등록제한")), QStringLiteral("7"));
    EXPECT_EQ(copy.passwordHash(QStringLiteral("A1001")), HashOf1111());
    EXPECT_TRUE(copy.refreshedAt(QStringLiteral("A1001")).isValid());
    EXPECT_FALSE(copy.refreshedAt(QStringLiteral("A1002")).isValid());

    const StatementTrace trace(traceFolder());
    ItemLookup server(session(), trace);
    ItemLookup local(copy.session(), trace);
    struct Scan
    {
        const char* style;
        const char* colour;
        const char* size;
    };
    for (const Scan& s :
         {Scan{"MJ241001", "10", "100"}, Scan{"MJ241001", "10", "105"}, Scan{"MC241002", "10", "100"},
          Scan{"MK241301", "20", "095"}, Scan{"MX000000", "10", "100"}}) {
        SCOPED_TRACE(s.style + std::string(" ") + s.size);
        bool ok1 = false;
        bool ok2 = false;
        const auto d1 = server.detail(s.style, s.colour, s.size, &ok1);
        const auto d2 = local.detail(s.style, s.colour, s.size, &ok2);
        ASSERT_TRUE(ok1 && ok2) << local.lastError().toStdString();
        const QList<SalePriceRow> p1 =
            server.prices(QStringLiteral("A1001"), s.style, s.colour, QStringLiteral("20261215"), &ok1);
        const QList<SalePriceRow> p2 =
            local.prices(QStringLiteral("A1001"), s.style, s.colour, QStringLiteral("20261215"), &ok2);
        ASSERT_TRUE(ok1 && ok2) << local.lastError().toStdString();
        // A style only another store sells has no price here either way, so
        // its detail row is not needed in the copy.
        if (!p1.isEmpty()) {
            EXPECT_EQ(d1.found, d2.found);
            EXPECT_EQ(d1.sizePosition, d2.sizePosition);
            EXPECT_EQ(d1.brand, d2.brand);
        }
        ASSERT_EQ(p1.size(), p2.size());
        for (qsizetype i = 0; i < p1.size(); ++i) {
            EXPECT_EQ(p1[i].categoryText, p2[i].categoryText);
            EXPECT_EQ(p1[i].storeRate, p2[i].storeRate);
            EXPECT_EQ(p1[i].middleRate, p2[i].middleRate);
            EXPECT_EQ(p1[i].discountRate, p2[i].discountRate);
            EXPECT_EQ(p1[i].firstPrice, p2[i].firstPrice);
            EXPECT_EQ(p1[i].currentPrice, p2[i].currentPrice);
            EXPECT_EQ(p1[i].uniformStyle, p2[i].uniformStyle);
            EXPECT_EQ(p1[i].uniformColour, p2[i].uniformColour);
        }
    }
}

// Under a store's login the server hands over only that store's rows, even
// when asked for another store's; the copy then holds nothing of it.
TEST_F(StoreCopyTest, AStoreLoginReadsNothingOfAnotherStore)
{
    if (!isPostgres())
        GTEST_SKIP() << "row security is the PostgreSQL server's";
    StoreCopy copy(copyPath());
    refresh(copy, session(), QStringLiteral("A1002"));
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업제품단가")), 0);
    EXPECT_EQ(copyCount(copy, QStringLiteral("환경설정")), 0);
    EXPECT_TRUE(copy.passwordHash(QStringLiteral("A1002")).isEmpty());
}

// A second store's refresh leaves the first store's rows alone; a store's
// second refresh takes the server's rows as they are now, and styles that no
// store of the copy sells any more leave the file.
TEST_F(StoreCopyTest, ARefreshReplacesOnlyItsStoresRows)
{
    StoreCopy copy(copyPath());
    refresh(copy, session(), QStringLiteral("A1001"));
    auto a1002 = openStoreSession(QStringLiteral("A1002"));
    refresh(copy, *a1002, QStringLiteral("A1002"));
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업제품단가 WHERE 매장코드 = 'A1002'")), 2);
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업작지디테일")), 4);

    // Head office ends the coat's prices at A1001, changes the store name and
    // adds the knit to A1001's list.
    execSql(QStringLiteral("DELETE FROM 영업제품단가 WHERE 매장코드 = 'A1001' AND 품번 = 'MC241002'"));
    execSql(
        QStringLiteral("UPDATE 환경설정 SET 설정값1 = '롯데 본점' WHERE 매장코드 = 'A1001' AND 구분 = '02'"));
    price(QStringLiteral("A1001"), QStringLiteral("MK241301"), QStringLiteral("0"),
          QStringLiteral("20261201"), QStringLiteral("20261231"), QStringLiteral("90"), QStringLiteral("90"));
    refresh(copy, session(), QStringLiteral("A1001"));

    EXPECT_EQ(copyCount(copy, QStringLiteral("영업제품단가 WHERE 매장코드 = 'A1001'")), 2);
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업제품단가 WHERE 매장코드 = 'A1001' AND 품번 = 'MC241002'")),
              0);
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업제품단가 WHERE 매장코드 = 'A1002'")), 2);
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업작지디테일 WHERE 품번 = 'MC241002'")), 0);
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업작지디테일 WHERE 품번 = 'MK241301'")), 1)
        << "sold by both stores now, kept once";
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업작지디테일 WHERE 품번 = 'MJ241001'")), 2);
    EXPECT_EQ(copyScalar(copy, QStringLiteral(
                                   "SELECT 설정값1 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = '02'")),
              QStringLiteral("롯데 본점"));
    EXPECT_EQ(copyScalar(
                  copy, QStringLiteral("SELECT 부가세구분 FROM 공통거래처마스터 WHERE 거래처코드 = 'A1002'")),
              QStringLiteral("1"));
}

// A refresh whose writing fails half way (here the file refuses the style
// rows, after the price rows were already replaced) leaves the last whole
// copy, price rows and all.
TEST_F(StoreCopyTest, AFailedRefreshLeavesTheLastWholeCopy)
{
    StoreCopy copy(copyPath());
    refresh(copy, session(), QStringLiteral("A1001"));
    const QDateTime first = copy.refreshedAt(QStringLiteral("A1001"));
    {
        QSqlQuery q(copy.session().database());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 영업작지디테일 "
                                          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")));
    }
    execSql(QStringLiteral(
        "UPDATE 영업제품단가 SET 현판매단가 = 9000 WHERE 매장코드 = 'A1001' AND 품번 = 'MJ241001'"));
    execSql(QStringLiteral("DELETE FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = '07'"));
    QString error;
    EXPECT_FALSE(copy.refresh(session(), QStringLiteral("A1001"), QStringLiteral("20261208"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("disk is full"))) << error.toStdString();
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업제품단가")), 3);
    EXPECT_EQ(copyScalar(copy, QStringLiteral("SELECT 현판매단가 FROM 영업제품단가 WHERE 품번 = 'MJ241001'")),
              QStringLiteral("10000"));
    EXPECT_EQ(copyCount(copy, QStringLiteral("영업작지디테일")), 3);
    EXPECT_EQ(copyCount(copy, QStringLiteral("환경설정 WHERE 구분 = '07'")), 1);
    EXPECT_EQ(copy.refreshedAt(QStringLiteral("A1001")), first);
}

// A password kept on the server in the clear never reaches the file: the
// hash sign-on kept stays until the server holds a hash itself.
TEST_F(StoreCopyTest, KeepsPasswordHashesOnly)
{
    StoreCopy copy(copyPath());
    auto a1002 = openStoreSession(QStringLiteral("A1002"));
    refresh(copy, *a1002, QStringLiteral("A1002"));
    EXPECT_EQ(copyCount(copy, QStringLiteral("환경설정 WHERE 구분 = 'PS'")), 0);
    EXPECT_TRUE(copy.passwordHash(QStringLiteral("A1002")).isEmpty());

    QString error;
    EXPECT_FALSE(copy.keepPasswordHash(QStringLiteral("A1002"), QStringLiteral("2222"), &error));
    const QString kept = pos::app::HashPassword(QStringLiteral("2222"));
    ASSERT_TRUE(copy.keepPasswordHash(QStringLiteral("A1002"), kept, &error)) << error.toStdString();
    refresh(copy, *a1002, QStringLiteral("A1002"));
    EXPECT_EQ(copy.passwordHash(QStringLiteral("A1002")), kept);

    // Head office sets a new password; the next refresh brings its hash.
    const QString changed = pos::app::HashPassword(QStringLiteral("2345"));
    execSql(QStringLiteral("UPDATE 환경설정 SET 설정값1 = '%1' WHERE 매장코드 = 'A1002' AND 구분 = 'PS'")
                .arg(changed));
    refresh(copy, *a1002, QStringLiteral("A1002"));
    EXPECT_EQ(copy.passwordHash(QStringLiteral("A1002")), changed);
    EXPECT_EQ(copyCount(copy, QStringLiteral("환경설정 WHERE 구분 = 'PS'")), 1);
}

// The file, made in a folder that did not exist, is the owner's alone, and so
// are the files SQLite writes beside it.
TEST_F(StoreCopyTest, TheFileIsTheOwnersAlone)
{
    const QString path = m_dir.filePath(QStringLiteral("data/pos-counter/store-copy.db"));
    StoreCopy copy(path);
    refresh(copy, session(), QStringLiteral("A1001"));
    for (const QString& f : {path, path + QStringLiteral("-wal")}) {
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0) << f.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f.toStdString();
    }
    EXPECT_EQ(StoreCopy::pathBeside(m_dir.filePath(QStringLiteral("journal.db"))), copyPath());
}

// A file another version of the program made is emptied and made anew: a
// stale layout is never read as this one.
TEST_F(StoreCopyTest, AFileOfAnotherLayoutIsMadeAnew)
{
    {
        StoreCopy copy(copyPath());
        refresh(copy, session(), QStringLiteral("A1001"));
        QSqlQuery q(copy.session().database());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE 사본정보 SET 값 = 'older' WHERE 항목 = 'layout'")));
    }
    StoreCopy again(copyPath());
    QString error;
    ASSERT_TRUE(again.open(&error)) << error.toStdString();
    EXPECT_EQ(copyCount(again, QStringLiteral("영업제품단가")), 0);
    EXPECT_TRUE(again.passwordHash(QStringLiteral("A1001")).isEmpty());
    StoreCopy third(copyPath());
    refresh(third, session(), QStringLiteral("A1001"));
    EXPECT_EQ(copyCount(third, QStringLiteral("영업제품단가")), 3);
}

// The background refresher, on its own thread and connection: the reader on
// this thread sees the old rows or the new ones while a refresh is written,
// never a store's rows half replaced; an unreachable server leaves the copy.
TEST_F(StoreCopyTest, TheRefresherReplacesTheCopyWholeInTheBackground)
{
    // Enough rows that a refresh takes a while.
    {
        TableInserter prices(adminSession(), QStringLiteral("영업제품단가"),
                             {"매장코드", "품번", "색상", "판매구분", "가격적용시작일", "가격적용종료일",
                              "최초판매단가", "현판매단가"});
        TableInserter details(adminSession(), QStringLiteral("영업작지디테일"),
                              {"품번", "차수", "색상", "사이즈", "사이즈위치", "브랜드"});
        ASSERT_TRUE(adminSession().begin());
        for (int i = 0; i < 1500; ++i) {
            const QString style = QStringLiteral("MB%1").arg(i, 6, 10, QLatin1Char('0'));
            ASSERT_TRUE(prices.insert({"A1001", style, "10", "0", "20260101", "20261231",
                                       Fixed4::fromInt(1000), Fixed4::fromInt(1000)}))
                << prices.lastError().toStdString();
            ASSERT_TRUE(details.insert({style, "01", "10", "100", "03", "M"}))
                << details.lastError().toStdString();
        }
        ASSERT_TRUE(adminSession().commit());
    }
    StoreCopyRefresher refresher(storeConfig(QStringLiteral("A1001")), copyPath());
    QSignalSpy spy(&refresher, &StoreCopyRefresher::refreshed);
    refresher.start(QStringLiteral("A1001"), QStringLiteral("20261208"));
    ASSERT_TRUE(spy.wait(30000));
    ASSERT_TRUE(spy.takeFirst().at(0).toBool()) << refresher.lastError().toStdString();

    StoreCopy reader(copyPath());
    QString error;
    ASSERT_TRUE(reader.open(&error)) << error.toStdString();
    const int before = copyCount(reader, QStringLiteral("영업제품단가"));
    EXPECT_EQ(before, 1503);
    execSql(QStringLiteral("DELETE FROM 영업제품단가 WHERE 품번 >= 'MB000500' AND 품번 < 'MB001000'"));
    const int after = before - 500;
    std::set<int> seen;
    for (int round = 0; round < 3; ++round) {
        refresher.refreshNow();
        while (spy.isEmpty()) {
            seen.insert(copyCount(reader, QStringLiteral("영업제품단가 WHERE 매장코드 = 'A1001'")));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_TRUE(spy.takeFirst().at(0).toBool()) << refresher.lastError().toStdString();
    }
    for (int n : seen)
        EXPECT_TRUE(n == before || n == after) << n;
    EXPECT_EQ(copyCount(reader, QStringLiteral("영업제품단가")), after);
    EXPECT_EQ(copyCount(reader, QStringLiteral("영업작지디테일")), after);
    refresher.stop();
    EXPECT_EQ(refresher.refreshes(), 4);
    EXPECT_EQ(refresher.failures(), 0);

    // The server out of reach: the refresh fails and the copy stays.
    StoreCopyRefresher unreachable(UnreachableServer(), copyPath());
    QSignalSpy failed(&unreachable, &StoreCopyRefresher::refreshed);
    unreachable.start(QStringLiteral("A1001"), QStringLiteral("20261208"));
    ASSERT_TRUE(failed.wait(30000));
    EXPECT_FALSE(failed.takeFirst().at(0).toBool());
    EXPECT_FALSE(unreachable.lastError().isEmpty());
    EXPECT_EQ(copyCount(reader, QStringLiteral("영업제품단가")), after);
}

} // namespace
