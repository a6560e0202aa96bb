// The slip key on the server: the column and its unique index made by
// pos-admin init and added by pos-admin upgrade to an older database, so that
// a second posting of one slip is refused whatever the counter believes.
#include "TestDatabase.h"

#include "db/Schema.h"
#include "db/Security.h"
#include "db/Statement.h"
#include "db/TableInserter.h"

using namespace pos::db;

namespace {

class SlipKey : public DbTest
{
protected:
    // Inserts the lines of one slip in one transaction; false (rolled back) when refused.
    bool postLines(Session& s, const QString& number, const QString& key, int lines)
    {
        if (!s.begin())
            return false;
        TableInserter ins(s, QStringLiteral("영업판매"),
                          {"판매일자", "매장코드", "판매번호", "판매연번", "전표키"});
        for (int line = 1; line <= lines; ++line) {
            if (!ins.insert({"20261215", "A1001", number,
                             QStringLiteral("%1").arg(line, 4, 10, QLatin1Char('0')), key})) {
                m_lastError = ins.lastError();
                s.rollback();
                return false;
            }
        }
        return s.commit();
    }
    QString m_lastError;
};

TEST_F(SlipKey, ASecondPostingOfTheSameSlipIsRefusedAndRowsWithoutAKeyStayAllowed)
{
    const QString key = QStringLiteral("0b7e4c52-9c1a-4c3e-8f57-2d1f0c6a9e11");
    ASSERT_TRUE(postLines(session(), QStringLiteral("0001"), key, 2));
    // The same slip under another number, as after a commit whose reply was lost.
    EXPECT_FALSE(postLines(session(), QStringLiteral("0002"), key, 2));
    EXPECT_FALSE(m_lastError.isEmpty());
    EXPECT_EQ(count(QStringLiteral("영업판매")), 2);
    // Writers without a key (older counters, head office) leave it NULL, again and again.
    EXPECT_TRUE(postLines(session(), QStringLiteral("0003"), QString(), 2));
    EXPECT_TRUE(postLines(session(), QStringLiteral("0004"), QString(), 2));
    EXPECT_EQ(count(QStringLiteral("영업판매 WHERE 전표키 IS NULL")), 4);
    // Another counter of the store is refused the same way.
    std::unique_ptr<Session> other = openSecondSession();
    EXPECT_FALSE(postLines(*other, QStringLiteral("0005"), key, 1));
    EXPECT_EQ(count(QStringLiteral("영업판매")), 6);
    // The store's login reads the key back.
    Statement st(session(), QStringLiteral("SELECT 판매번호 FROM 영업판매 WHERE 전표키 = :k"));
    st.bindText(QStringLiteral("k"), key);
    ASSERT_TRUE(st.open()) << st.lastError().toStdString();
    EXPECT_EQ(st.rowCount(), 2);
    EXPECT_EQ(st.text(0), QStringLiteral("0001"));
}

class SlipKeyUpgrade : public DbTest
{
protected:
    // The upgrade is pos-admin's, run by the database owner.
    QString loginStore() const override { return QString(); }
};

TEST_F(SlipKeyUpgrade, AnOlderSalesTableGetsTheKeyAndItsIndexOnce)
{
    // 영업판매 as a database made before the key: every other column there.
    execSql(QStringLiteral("DROP INDEX ux_sales_slip_key"));
    if (isPostgres())
        execSql(QStringLiteral("ALTER TABLE 영업판매 DROP COLUMN 전표키"));
    else {
        execSql(QStringLiteral("DROP TABLE 영업판매"));
        execSql(QStringLiteral(
            "CREATE TABLE 영업판매 (판매일자 VARCHAR(8) NOT NULL, 매장코드 VARCHAR(10) NOT "
            "NULL, 판매번호 VARCHAR(4) NOT NULL, 판매연번 VARCHAR(4) NOT NULL, 고객코드 "
            "VARCHAR(10), 품번 VARCHAR(20), 색상 VARCHAR(10), 할인구분 VARCHAR(1), "
            "적립포인트 NUMERIC(10, 2) DEFAULT 0, 적립금액 NUMERIC(12, 0) DEFAULT 0, "
            "사용포인트 NUMERIC(10, 2) DEFAULT 0, 사용금액 NUMERIC(12, 0) DEFAULT 0, "
            "포인트적용코드 VARCHAR(8), PRIMARY KEY (판매일자, 매장코드, 판매번호, 판매연번))"));
    }
    execSql(QStringLiteral("INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번) "
                           "VALUES ('20261201', 'A1001', '0001', '0001')"));
    QStringList missing;
    QString error;
    ASSERT_TRUE(MissingColumns(session(), &missing, &error)) << error.toStdString();
    EXPECT_EQ(missing, QStringList{QStringLiteral("영업판매.전표키")});

    QStringList changes;
    ASSERT_TRUE(UpgradeDatabase(session(), &changes, &error)) << error.toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("영업판매.전표키"))) << changes.join(' ').toStdString();
    ASSERT_TRUE(MissingColumns(session(), &missing, &error));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(count(QStringLiteral("영업판매 WHERE 전표키 IS NULL")), 1) << "older rows keep no key";
    // The index came with it: the same key on the same line is refused.
    const QString key = QStringLiteral("5d1a0f3e-7b2c-4e8a-9f60-1c2b3a4d5e6f");
    execSql(QStringLiteral("INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번, 전표키) "
                           "VALUES ('20261201', 'A1001', '0002', '0001', '%1')")
                .arg(key));
    Statement again(session(),
                    QStringLiteral("INSERT INTO 영업판매 (판매일자, 매장코드, 판매번호, 판매연번, 전표키) "
                                   "VALUES ('20261201', 'A1001', '0003', '0001', :k)"));
    again.bindText(QStringLiteral("k"), key);
    EXPECT_FALSE(again.exec());

    // A second run finds nothing to do.
    ASSERT_TRUE(UpgradeDatabase(session(), &changes, &error)) << error.toStdString();
    EXPECT_TRUE(changes.isEmpty()) << changes.join(' ').toStdString();
}

} // namespace
