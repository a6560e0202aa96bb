// Discount periods, basic codes and product information without the screens.
#include "ScreenTest.h"

#include "settings/BasicCodes.h"
#include "settings/DiscountPeriods.h"
#include "settings/ProductInfo.h"

using namespace pos::db;
using namespace pos::settings;

namespace {

// Builds the entry as raw text, the way registerPeriod() takes it, so that values such as 12.5 or
// an empty rate can reach its checks. The name and the commission kind "2" are the same in every
// entry; tests that need a name collision rely on this.
DiscountInput input(const char* start, const char* end, const char* rate = "10",
                    const char* commissionRate = "20")
{
    return {QString::fromLatin1(start), QString::fromLatin1(end), QStringLiteral("겨울 세일"),
            QString::fromLatin1(rate),  QStringLiteral("2"),      QString::fromLatin1(commissionRate)};
}

// Runs DiscountPeriods for A1001 through the login of the test and for a second store through
// periodsOf(). Both objects report to the same message recorder, so a message count covers both
// stores.
class Discounts : public ScreenTest
{
protected:
    DiscountPeriods& periods()
    {
        if (!m_periods)
            m_periods = std::make_unique<DiscountPeriods>(session(), messages());
        return *m_periods;
    }
    // Another store's periods, kept under that store's own login.
    DiscountPeriods& periodsOf(const QString& store)
    {
        // SQLite has no store logins, so there one object serves all stores. On PostgreSQL only
        // the login's own store may use the shared one.
        if (store == loginStore() || !isPostgres())
            return periods();
        // Opened once and then kept, whatever store is named later, so a test can use one other
        // store only. The session has to exist before the object built on it.
        if (!m_otherPeriods) {
            m_otherSession = openStoreSession(store);
            m_otherPeriods = std::make_unique<DiscountPeriods>(*m_otherSession, messages());
        }
        return *m_otherPeriods;
    }
    std::unique_ptr<DiscountPeriods> m_periods;
    // Declared before m_otherPeriods: members are destroyed in reverse order, so the session
    // outlives the object that was built on it.
    std::unique_ptr<pos::db::Session> m_otherSession;
    std::unique_ptr<DiscountPeriods> m_otherPeriods;
};

TEST_F(Discounts, ASameStartDateReplacesTheOtherDatesAdd)
{
    ASSERT_EQ(periods().registerPeriod(QStringLiteral("A1001"), input("20261201", "20261215")),
              DiscountPeriods::Result::Done);
    ASSERT_EQ(periodsOf(QStringLiteral("A1002"))
                  .registerPeriod(QStringLiteral("A1002"), input("20261201", "20261210")),
              DiscountPeriods::Result::Done);
    // Same store and start date as the first period, so this replaces it: the end moves from
    // 20261215 to 20261231 and the rates become 30 and 15.
    ASSERT_EQ(periods().registerPeriod(QStringLiteral("A1001"), input("20261201", "20261231", "30", "15")),
              DiscountPeriods::Result::Done);
    // Rates of 0 and 100 are the two ends of the permitted range and must be accepted.
    ASSERT_EQ(periods().registerPeriod(QStringLiteral("A1001"), input("20270101", "20270110", "0", "100")),
              DiscountPeriods::Result::Done);
    EXPECT_TRUE(messages().empty());

    QList<DiscountPeriod> list;
    ASSERT_TRUE(periods().list(QStringLiteral("A1001"), &list));
    // Three registrations for A1001, two of them with the same start date, leave two periods,
    // listed by start date.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].start, QStringLiteral("20261201"));
    EXPECT_EQ(list[0].end, QStringLiteral("20261231"));
    EXPECT_EQ(list[0].rate, 30);
    EXPECT_EQ(list[0].commissionKind, QStringLiteral("2"));
    EXPECT_EQ(list[0].commissionRate, 15);
    EXPECT_EQ(list[1].rate, 0);
    EXPECT_EQ(list[1].commissionRate, 100);
    // A1002 has a period with the same start date. Its old end shows that the replacement is bound
    // to the store as well as the date.
    DiscountPeriod other;
    ASSERT_TRUE(
        periodsOf(QStringLiteral("A1002")).find(QStringLiteral("A1002"), QStringLiteral("20261201"), &other));
    EXPECT_EQ(other.end, QStringLiteral("20261210"));
}

// One refused entry with the exact warning it must produce.
struct RefusalCase
{
    const char* name;
    DiscountInput input;
    const char* message;
};

class DiscountRefusal : public Discounts, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(DiscountRefusal, SaysWhyAndWritesNothing)
{
    // A valid period comes first, and most cases share its start date. If the old period were
    // deleted before the entry was checked, the row checks below would notice.
    ASSERT_EQ(periods().registerPeriod(QStringLiteral("A1001"), input("20261201", "20261215")),
              DiscountPeriods::Result::Done);
    EXPECT_EQ(periods().registerPeriod(QStringLiteral("A1001"), GetParam().input),
              DiscountPeriods::Result::Refused);
    // One message in all: the successful registration above shows none.
    ASSERT_EQ(messages().count(), 1);
    EXPECT_EQ(messages().last().text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(count(QStringLiteral("할인정보")), 1);
    // Needs no WHERE, since the line above found a single row. The old end date proves that row
    // was not overwritten.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 종료일자 FROM 할인정보")), QStringLiteral("20261215"));
}

// EndBeforeStart misses by one day. NotADay has eight digits but names 30 February, so counting
// digits is not enough. 101 lies just above the range, and an empty rate is refused instead of
// being read as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscountRefusal,
    ::testing::Values(
        RefusalCase{"EndBeforeStart", input("20261201", "20261130"),
                    "할인종료일이 할인시작일보다 앞설 수 없습니다."},
        RefusalCase{"NoStart", input("", "20261231"), "할인시작일을 정확하게 입력하세요."},
        RefusalCase{"NotADay", input("20260230", "20261231"), "할인시작일을 정확하게 입력하세요."},
        RefusalCase{"ShortEnd", input("20261201", "202612"), "할인종료일을 정확하게 입력하세요."},
        RefusalCase{"RateAboveHundred", input("20261201", "20261231", "101"),
                    "할인율은 0부터 100까지의 정수로 입력하세요."},
        RefusalCase{"RateFraction", input("20261201", "20261231", "12.5"),
                    "할인율은 0부터 100까지의 정수로 입력하세요."},
        RefusalCase{"RateEmpty", input("20261201", "20261231", ""),
                    "할인율은 0부터 100까지의 정수로 입력하세요."},
        RefusalCase{"CommissionNegative", input("20261201", "20261231", "10", "-5"),
                    "수수료율은 0부터 100까지의 정수로 입력하세요."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Discounts, ARefusedInsertKeepsTheOldPeriod)
{
    // Inserted directly because input() gives every period the same name. This one needs another
    // name, or the unique index below could not be created.
    insertRow(QStringLiteral("할인정보"), {"매장코드", "시작일자", "종료일자", "할인명", "할인율"},
              {"A1001", "20261201", "20261215", "가을 세일", 10});
    ASSERT_EQ(periodsOf(QStringLiteral("A1002"))
                  .registerPeriod(QStringLiteral("A1002"), input("20261203", "20261215")),
              DiscountPeriods::Result::Done);
    // Head office allows one period of a name: A1001's new period collides with A1002's.
    execSql(QStringLiteral("CREATE UNIQUE INDEX ix_test_discount_name ON 할인정보 (할인명)"));
    // The start date matches the old period, so this is a replacement, but the new name is already
    // taken by A1002. The insert fails and the old row has to come back.
    EXPECT_EQ(periods().registerPeriod(QStringLiteral("A1001"), input("20261201", "20261231")),
              DiscountPeriods::Result::Failed);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_TRUE(session().isConnected());
    DiscountPeriod kept;
    ASSERT_TRUE(periods().find(QStringLiteral("A1001"), QStringLiteral("20261201"), &kept));
    // 20261215 is the end of the old period; 20261231 would be that of the rejected one.
    EXPECT_EQ(kept.end, QStringLiteral("20261215"));
}

TEST_F(Discounts, RemoveTakesOnlyThatStartDateOfThatStore)
{
    // Two stores with the same two start dates, four periods in all, so a delete that ignored
    // either the store or the date would take too many.
    for (const char* store : {"A1001", "A1002"})
        for (const char* start : {"20261201", "20261210"})
            ASSERT_EQ(periodsOf(QString::fromLatin1(store))
                          .registerPeriod(QString::fromLatin1(store), input(start, "20261231")),
                      DiscountPeriods::Result::Done);
    EXPECT_EQ(periods().remove(QStringLiteral("A1001"), QStringLiteral("20261201")),
              DiscountPeriods::Result::Done);
    // No period starts on this date. Removing nothing still counts as Done.
    EXPECT_EQ(periods().remove(QStringLiteral("A1001"), QStringLiteral("20260101")),
              DiscountPeriods::Result::Done);
    EXPECT_EQ(count(QStringLiteral("할인정보 WHERE 매장코드 = 'A1001'")), 1);
    EXPECT_EQ(count(QStringLiteral("할인정보 WHERE 매장코드 = 'A1002'")), 2);
}

// Shares one BasicCodes per test, built on the head office session that the empty login store
// selects.
class Codes : public ScreenTest
{
protected:
    // Head office's login: these tests write company-wide rows or several
    // stores' rows through one session.
    QString loginStore() const override { return QString(); }

    BasicCodes& codes()
    {
        if (!m_codes)
            m_codes = std::make_unique<BasicCodes>(session(), messages());
        return *m_codes;
    }
    std::unique_ptr<BasicCodes> m_codes;
};

TEST_F(Codes, RegisterReplacesTheCodeOfItsGroupWithABlankRemark)
{
    // A row of group ZZ names another group: its code CL and name 색상군 are what groups() joins into
    // CL:색상군.
    insertRow(QStringLiteral("기초코드"), {"구분", "코드", "코드명", "비고"}, {"ZZ", "CL", "색상군", "x"});
    insertRow(QStringLiteral("기초코드"), {"구분", "코드", "코드명", "비고"}, {"CL", "01", "검정", "메모"});
    // The same code 01 in another group, to show that registering and removing go by group and
    // code together.
    insertRow(QStringLiteral("기초코드"), {"구분", "코드", "코드명", "비고"}, {"SZ", "01", "작음", "메모"});
    ASSERT_EQ(codes().registerCode(QStringLiteral("CL"), QStringLiteral("01"), QStringLiteral("블랙")),
              BasicCodes::Result::Done);
    ASSERT_EQ(codes().registerCode(QStringLiteral("CL"), QStringLiteral("02"), QStringLiteral("화이트")),
              BasicCodes::Result::Done);
    QList<BasicCode> list;
    ASSERT_TRUE(codes().codes(QStringLiteral("CL"), &list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, QStringLiteral("블랙"));
    EXPECT_EQ(list[1].code, QStringLiteral("02"));
    // Replacing a code does not keep its old remark 메모; the new row holds a single blank, not an
    // empty text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 비고 FROM 기초코드 WHERE 구분 = 'CL' AND 코드 = '01'")),
              QStringLiteral(" "));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 코드명 FROM 기초코드 WHERE 구분 = 'SZ' AND 코드 = '01'")),
              QStringLiteral("작음"));

    EXPECT_EQ(codes().remove(QStringLiteral("CL"), QStringLiteral("01")), BasicCodes::Result::Done);
    EXPECT_EQ(count(QStringLiteral("기초코드 WHERE 구분 = 'CL'")), 1);
    EXPECT_EQ(count(QStringLiteral("기초코드 WHERE 구분 = 'SZ'")), 1);
    QStringList groups;
    ASSERT_TRUE(codes().groups(&groups));
    // SZ still has a code but no ZZ row naming it, so it does not appear among the groups.
    EXPECT_EQ(groups, QStringList{QStringLiteral("CL:색상군")});
}

TEST_F(Codes, AnEmptyKeyIsRefusedBeforeTheDatabase)
{
    EXPECT_EQ(codes().registerCode(QString(), QStringLiteral("01"), QStringLiteral("x")),
              BasicCodes::Result::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral("코드구분을 선택하세요."));
    // A code of blanks only counts as missing, just like an empty one.
    EXPECT_EQ(codes().registerCode(QStringLiteral("CL"), QStringLiteral(" "), QStringLiteral("x")),
              BasicCodes::Result::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral("코드를 입력하세요."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
    EXPECT_EQ(count(QStringLiteral("기초코드")), 0);
    // GroupOf() takes an entry of groups() back to its group code, the part before the colon. An
    // empty entry gives an empty code.
    EXPECT_EQ(GroupOf(QStringLiteral("CL:색상군")), QStringLiteral("CL"));
    EXPECT_EQ(GroupOf(QString()), QString());
}

// A store's own login: the company-wide codes are head office's to write.
class StoreCodes : public ScreenTest
{
};

TEST_F(StoreCodes, AStoreLoginCanNeitherRegisterNorDeleteACode)
{
    // The refusal depends on who is logged in, so it can only be tested where stores have logins
    // of their own.
    if (!isPostgres())
        GTEST_SKIP() << "SQLite has no store logins";
    insertRow(QStringLiteral("기초코드"), {"구분", "코드", "코드명", "비고"}, {"CL", "01", "검정", "메모"});
    BasicCodes codes(session(), messages());
    // Code 01 exists and 02 does not, so the two calls cover both replacing a code and adding one.
    EXPECT_EQ(codes.registerCode(QStringLiteral("CL"), QStringLiteral("01"), QStringLiteral("블랙")),
              BasicCodes::Result::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral("기초 코드는 본사에서만 등록, 삭제할 수 있습니다."));
    EXPECT_EQ(codes.registerCode(QStringLiteral("CL"), QStringLiteral("02"), QStringLiteral("화이트")),
              BasicCodes::Result::Refused);
    EXPECT_EQ(codes.remove(QStringLiteral("CL"), QStringLiteral("01")), BasicCodes::Result::Refused);
    EXPECT_EQ(messages().last().text, QStringLiteral("기초 코드는 본사에서만 등록, 삭제할 수 있습니다."));
    EXPECT_EQ(count(QStringLiteral("기초코드")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 코드명 FROM 기초코드 WHERE 구분 = 'CL' AND 코드 = '01'")),
              QStringLiteral("검정"));
    // The codes stay readable to the store.
    QList<BasicCode> list;
    ASSERT_TRUE(codes.codes(QStringLiteral("CL"), &list));
    EXPECT_EQ(list.size(), 1);
}

// Lists products and reads barcode layouts over four listed variants: three of MJ241001, one of
// MP241201.
class Products : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Size 100 goes in before 095, so the expected order cannot come from the order of
        // insertion. The last argument is the position of the size.
        addProduct(QStringLiteral("MJ241001"), QStringLiteral("BK"), QStringLiteral("100"),
                   QStringLiteral("03"));
        addProduct(QStringLiteral("MJ241001"), QStringLiteral("BK"), QStringLiteral("095"),
                   QStringLiteral("02"));
        addProduct(QStringLiteral("MJ241001"), QStringLiteral("NV"), QStringLiteral("095"),
                   QStringLiteral("02"));
        addProduct(QStringLiteral("MP241201"), QStringLiteral("GY"), QStringLiteral("082"),
                   QStringLiteral("03"));
        // Only MJ241001 gets the item JK, which the PM row below names 재킷. MP241201 is left
        // without an item name on purpose.
        execSql(QStringLiteral("UPDATE 영업작지마스터 SET 품목 = 'JK' WHERE 품번 = 'MJ241001'"));
        insertRow(QStringLiteral("공통기초코드"), {"구분", "코드", "코드명"}, {"PM", "JK", "재킷"});
        // Revision 2 of a style is not listed.
        insertRow(QStringLiteral("영업작지마스터"), {"품번", "차수", "품번차수", "현판매가"},
                  {"MZ000001", "02", "2", Fixed4::fromInt(5000)});
        // The detail row belongs to the same revision 2, so the style is complete and is left out
        // for its revision alone.
        insertRow(QStringLiteral("영업작지디테일"),
                  {"품번", "차수", "품번차수", "색상", "품번색상", "사이즈", "실제사이즈"},
                  {"MZ000001", "02", "2", "BK", "BK", "FR", "FREE"});
    }
    ProductInfo info() { return ProductInfo(session(), messages()); }
};

TEST_F(Products, ARangeListsEveryProductOfRevisionOneInOrder)
{
    QList<ProductInfoRow> rows;
    // The bounds enclose every style, MZ000001 included, so the four rows show that it was dropped
    // for its revision and not by the range.
    ASSERT_TRUE(info().listRange(QStringLiteral(" "), QStringLiteral("ZZZZZZZZZZ"), &rows));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].style, QStringLiteral("MJ241001"));
    // Rows are ordered by style, then colour, then size position: BK 095, BK 100, NV 095, and then
    // the GY of MP241201.
    EXPECT_EQ(rows[0].colour, QStringLiteral("BK"));
    EXPECT_EQ(rows[0].size, QStringLiteral("095")); // sizes by their position
    EXPECT_EQ(rows[1].size, QStringLiteral("100"));
    EXPECT_EQ(rows[0].itemName, QStringLiteral("재킷"));
    EXPECT_EQ(rows[0].price, Fixed4::fromInt(100000));
    EXPECT_EQ(rows[3].style, QStringLiteral("MP241201"));
    EXPECT_EQ(rows[3].itemName, QString()); // no item name: still listed

    ASSERT_TRUE(info().listRange(QStringLiteral("MP"), QStringLiteral("MP999999"), &rows));
    EXPECT_EQ(rows.size(), 1);
    // The list still holds the row of the previous call. Three rows and not four show that it is
    // replaced, not extended.
    ASSERT_TRUE(info().listStyle(QStringLiteral("MJ241001"), &rows));
    EXPECT_EQ(rows.size(), 3);
    // An unknown style is no error: the call succeeds and empties the list.
    ASSERT_TRUE(info().listStyle(QStringLiteral("MX999999"), &rows));
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(Products, TheLayoutIsTheStoresOwnOrTheDefault)
{
    pos::app::BarcodeLayout layout;
    // A1001 has no layout rows yet, so these are the defaults. The parts adjoin: a style of 8 from
    // position 1, a colour of 3 from 9, and the size from 12.
    ASSERT_TRUE(info().loadLayout(QStringLiteral("A1001"), &layout));
    EXPECT_EQ(layout.styleLength, 8);
    EXPECT_EQ(layout.colourStart, 9);
    EXPECT_EQ(layout.colourLength, 3);
    EXPECT_EQ(layout.sizeStart, 12);
    // Another store's layout is not this store's.
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1002", "08", "0904"});
    // Two digits for the start and two for the length: 0902 is a colour of 2 characters from
    // position 9, and 1103 puts the size at 11. Taking A1002's 0904 by mistake would give a colour
    // length of 4.
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "08", "0902"});
    insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", "09", "1103"});
    ASSERT_TRUE(info().loadLayout(QStringLiteral("A1001"), &layout));
    // No row '07' was added, so the style keeps its default while the other two parts come from
    // the store: each part falls back by itself.
    EXPECT_EQ(layout.styleStart, 1);
    EXPECT_EQ(layout.styleLength, 8);
    EXPECT_EQ(layout.colourLength, 2);
    EXPECT_EQ(layout.sizeStart, 11);
}

} // namespace
