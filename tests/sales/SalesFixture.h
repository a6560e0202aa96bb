/*
 * Prepares the data that the sales tests share: two stores, three products, price rows and, on
 * request, customers and points. SetUp runs the base class first and then fills the tables; a
 * derived fixture must call it before opening a screen that reads these rows. The helpers add
 * single rows or count posted sales, so a test states only what it needs beyond the common set.
 */
#pragma once

#include "ScreenTest.h"

// The sales fixture: store A1001 (rounding '0', VAT '0') and A1002, a few
// products with price rows valid on 2026-12-15, and customers.
class SalesTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        addStore(QStringLiteral("A1001"), QStringLiteral("롯데백화점 본점"));
        addStore(QStringLiteral("A1002"), QStringLiteral("신세계 강남점"));
        // Only A1001 gets settings rows. The last three cut a scanned code by start and length:
        // 0902 takes two characters from position 9, so MJ24100110100 splits into MJ241001, 10 and
        // 100.
        for (const auto& [kind, value] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"02", "롯데백화점 본점"}, {"07", "0108"}, {"08", "0902"}, {"09", "1103"}})
            insertRow(QStringLiteral("환경설정"), {"매장코드", "구분", "설정값1"}, {"A1001", kind, value});
        // A jacket at a normal price, a coat on a 30 % sale with its own commission.
        addProduct(QStringLiteral("MJ241001"), QStringLiteral("10"), QStringLiteral("100"),
                   QStringLiteral("03"));
        addProduct(QStringLiteral("MC241002"), QStringLiteral("10"), QStringLiteral("100"),
                   QStringLiteral("03"));
        addProduct(QStringLiteral("MK241301"), QStringLiteral("20"), QStringLiteral("095"),
                   QStringLiteral("02"));
        addPrice(QStringLiteral("A1001"), QStringLiteral("MJ241001"), QStringLiteral("10"),
                 QStringLiteral("0"), QStringLiteral("20260101"), QStringLiteral("20261231"),
                 QStringLiteral("10000"), QStringLiteral("10000"), QStringLiteral("0"), QStringLiteral("20"),
                 QStringLiteral("3"));
        addPrice(QStringLiteral("A1001"), QStringLiteral("MC241002"), QStringLiteral("10"),
                 QStringLiteral("0"), QStringLiteral("20260101"), QStringLiteral("20261231"),
                 QStringLiteral("20000"), QStringLiteral("20000"), QStringLiteral("0"), QStringLiteral("25"),
                 QStringLiteral("3"));
        // 2026-12-15 is the last day of this row, so the coat has two valid rows then: 20000
        // normal and 14000 at 30 % off. A test date one day later would leave only the normal one.
        addPrice(QStringLiteral("A1001"), QStringLiteral("MC241002"), QStringLiteral("10"),
                 QStringLiteral("1"), QStringLiteral("20261201"), QStringLiteral("20261215"),
                 QStringLiteral("20000"), QStringLiteral("14000"), QStringLiteral("30"), QStringLiteral("32"),
                 QStringLiteral("2"));
        // This product has a category 2 row and no normal one, so its line is one on which the
        // discount keys are refused.
        addPrice(QStringLiteral("A1001"), QStringLiteral("MK241301"), QStringLiteral("20"),
                 QStringLiteral("2"), QStringLiteral("20261201"), QStringLiteral("20261231"),
                 QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("20"));
        context().tax = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
    }

    void addCustomer(const QString& code, const QString& name, const QString& store,
                     const QString& phone = QString())
    {
        insertRow(QStringLiteral("공통고객정보"),
                  {"고객코드", "성명", "주거래처매장", "자택전화번호", "생년월일", "자택주소1", "자택주소2"},
                  {code, name, store, phone, "19850312", "서울 중구 ", "남대문로 1"});
    }
    void addPoints(const QString& customer, const QString& date, const QString& kind, qint64 points)
    {
        insertRow(QStringLiteral("고객포인트"), {"고객번호", "구매일자", "구매구분", "포인트1"},
                  {customer, date, kind, pos::db::Fixed4::fromInt(points)});
    }
    // The condition is pasted into the SQL as it stands, so text values need their own quotes. The
    // default keeps the WHERE clause valid and counts all rows.
    int salesRows(const QString& where = QStringLiteral("1 = 1"))
    {
        return count(QStringLiteral("영업판매 WHERE ") + where);
    }
};
