/*
 * Sets up stores, peer brands and followed lists in the database for the peer-brand tests, and
 * reads back what a save left there. Rows are inserted and queried directly, without the peer
 * sales code, so a test can compare that code's work with an independent view. The readers turn
 * each row into one line of text in a fixed order, which lets a test compare a whole day or list
 * at once. Two further helpers make the next save fail, by a refused row or by a lost connection,
 * and must be called after the starting rows are in place.
 */
#pragma once

#include "ScreenTest.h"

#include "db/Statement.h"

#include <QSqlQuery>

#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Stores A1001 and A1002, the five peer brands of the basic codes ('OB'
// 01..05), A1001 following 01 and 02, A1002 following 01.
class PeersTest : public ScreenTest
{
protected:
    // The two stores follow different brands, so a query that forgets to filter by store returns a
    // visibly different list.
    void SetUp() override
    {
        ScreenTest::SetUp();
        addStore(QStringLiteral("A1001"), QStringLiteral("롯데백화점 본점"));
        addStore(QStringLiteral("A1002"), QStringLiteral("신세계백화점 강남점"));
        const char* brands[][2] = {
            {"01", "한결"}, {"02", "누리옴므"}, {"03", "바른신사"}, {"04", "도시정장"}, {"05", "모던클래식"}};
        for (const auto& b : brands)
            insertRow(QStringLiteral("공통기초코드"), {"구분", "코드", "코드명"}, {"OB", b[0], b[1]});
        followBrand("A1001", "01", "한결");
        followBrand("A1001", "02", "누리옴므");
        followBrand("A1002", "01", "한결");
    }

    // The name is stored with the code and may differ from the basic code's name, which is how
    // tests imitate a brand renamed since.
    void followBrand(const QString& store, const QString& code, const QString& name)
    {
        insertRow(QStringLiteral("동업계코드"), {"매장코드", "동업계코드", "동업계명"}, {store, code, name});
    }
    // The store's code also serves as 입력사번, so it appears again as the last word in storedDay().
    // The amount is given in whole units.
    void addPeerSale(const QString& date, const QString& store, const QString& brand, const QString& type,
                     qint64 amount)
    {
        insertRow(QStringLiteral("영업타사일매출"),
                  {"판매일자", "매장코드", "동업계브랜드", "판매구분", "매출금액", "입력사번"},
                  {date, store, brand, type, pos::db::Fixed4::fromInt(amount), store});
    }
    // "brand type amount enteredBy" per stored row of the store's date.
    QStringList storedDay(const QString& date, const QString& store)
    {
        pos::db::Statement st(adminSession(),
                              QStringLiteral("SELECT 동업계브랜드, 판매구분, 매출금액, 입력사번 "
                                             "FROM 영업타사일매출 WHERE 판매일자 = :d AND 매장코드 = :s "
                                             "ORDER BY 동업계브랜드, 판매구분"));
        st.bindText(QStringLiteral("d"), date);
        st.bindText(QStringLiteral("s"), store);
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        QStringList out;
        // The amount is formatted without grouping or decimals, so 1200 reads "01 1 1200 A1001".
        for (bool more = st.first(); more; more = st.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(st.text(0), st.text(1), st.decimal(2).format("0"), st.text(3));
        return out;
    }
    // "code name" per followed brand of the store.
    QStringList followed(const QString& store)
    {
        pos::db::Statement st(adminSession(), QStringLiteral("SELECT 동업계코드, 동업계명 FROM 동업계코드 "
                                                             "WHERE 매장코드 = :s ORDER BY 동업계코드"));
        st.bindText(QStringLiteral("s"), store);
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        QStringList out;
        for (bool more = st.first(); more; more = st.next())
            out << st.text(0) + QLatin1Char(' ') + st.text(1);
        return out;
    }
    // The database refuses to store any amount of the brand.
    void refuseInsertsOfBrand(const QString& brand)
    {
        // The brand is put into the SQL text because a trigger definition cannot take bound
        // values. Both variants refuse only rows of that brand, so other rows of the same save
        // pass.
        if (isPostgres()) {
            execSql(QStringLiteral("CREATE FUNCTION refuse_brand() RETURNS trigger AS $$ BEGIN "
                                   "IF NEW.동업계브랜드 = '%1' THEN RAISE EXCEPTION 'refused'; END IF; "
                                   "RETURN NEW; END $$ LANGUAGE plpgsql")
                        .arg(brand));
            execSql(QStringLiteral("CREATE TRIGGER refuse_brand BEFORE INSERT ON 영업타사일매출 "
                                   "FOR EACH ROW EXECUTE FUNCTION refuse_brand()"));
        } else {
            execSql(QStringLiteral("CREATE TRIGGER refuse_brand BEFORE INSERT ON 영업타사일매출 "
                                   "WHEN NEW.동업계브랜드 = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .arg(brand));
        }
    }
    // The server ends the session's connection in the middle of its next save.
    void dropConnection() { dropConnectionAtNextWrite(QStringLiteral("영업타사일매출")); }
};
