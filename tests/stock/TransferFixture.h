#pragma once

#include "ScreenTest.h"

#include "db/Statement.h"
#include "stock/TransferSlip.h"

// Three stores with different settings and a few products:
// - A1001 (signed on): rounding '0', VAT kind '0' (prices include VAT);
// - A1002: rounding '2', VAT kind '1'; A1003: rounding '1', VAT kind '0';
// - A1009: business ended ('3'); A1007: in another state ('1'), neither in
//   business, so the receiving-store list offers neither.
// MJ241001 (colours 10, 11) is priced at A1001 (10,000, rate 30), A1002
// (10,000, rate 25) and A1003 (9,000, rate 20). MS241101 50 is priced at
// A1001 only, MK241301 20 at A1002 only.
class TransferTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        addStore("A1001", "본점", "0", "0");
        addStore("A1002", "잠실점", "2", "1");
        addStore("A1003", "강남점", "1", "0");
        addStore("A1009", "폐점매장", "0", "0");
        addStore("A1007", "휴점매장", "0", "0");
        execSql("UPDATE 공통거래처마스터 SET 진행구분 = '3' WHERE 거래처코드 = 'A1009'");
        execSql("UPDATE 공통거래처마스터 SET 진행구분 = '1' WHERE 거래처코드 = 'A1007'");
        addWarehouse("C0001", "물류창고");
        addWarehouse("C0002", "반품창고");
        insertRow("환경설정", {"매장코드", "구분", "설정값1"}, {"A1001", "11", "1"});
        for (const char* colour : {"10", "11"}) {
            addProduct("MJ241001", colour, "095", "02", "MJ");
            addProduct("MJ241001", colour, "100", "03", "MJ");
            addPrice("A1001", "MJ241001", colour, "0", "20260101", "20271231", "12000", "10000", "0", "30");
            addPrice("A1002", "MJ241001", colour, "0", "20260101", "20271231", "12000", "10000", "0", "25");
            addPrice("A1003", "MJ241001", colour, "0", "20260101", "20271231", "12000", "9000", "0", "20");
            addPrice("A1009", "MJ241001", colour, "0", "20260101", "20271231", "12000", "10000", "0", "20");
        }
        addProduct("MS241101", "50", "100", "03", "MS");
        addPrice("A1001", "MS241101", "50", "3", "20260101", "20271231", "59000", "39000", "0", "30");
        addProduct("MK241301", "20", "100", "03", "MK");
        addPrice("A1002", "MK241301", "20", "0", "20260101", "20271231", "59000", "59000", "0", "25");
    }

    // A transfer row as a sending store stores it.
    void transferRow(const QString& date, const QString& from, const QString& to, const QString& no,
                     const QString& seq, const QString& recvNo, const QString& recvSeq,
                     const QString& style = QStringLiteral("MJ241001"),
                     const QString& received = QStringLiteral("0"), const QString& qty = QStringLiteral("1"))
    {
        // Names and values are matched by position, so both lists must change together. Brand,
        // colour, size and prices stay fixed even when another style is passed. The unit supply
        // price 6364 is 10000 x 0.7 / 1.1 rounded, and the amount is that unit times the quantity,
        // so "3" gives 19092. A receipt date is filled in when the flag is "1".
        insertRow("영업수평이동",
                  {"발생일자",     "반출매장코드", "반입매장코드",     "반출번호",       "반출연번",
                   "반입번호",     "반입연번",     "브랜드",           "품번",           "색상",
                   "사이즈위치",   "사이즈",       "판매구분",         "이동수량",       "반출현판매단가",
                   "반출공급단가", "반출공급금액", "반출매장수수료율", "반입현판매단가", "인수증구분",
                   "반입일자",     "창고코드",     "입력사번"},
                  {date,
                   from,
                   to,
                   no,
                   seq,
                   recvNo,
                   recvSeq,
                   "MJ",
                   style,
                   "10",
                   "03",
                   "100",
                   "0",
                   pos::db::Fixed4::fromText(qty),
                   pos::db::Fixed4::fromInt(10000),
                   pos::db::Fixed4::fromInt(6364),
                   pos::db::Fixed4::fromInt(6364) * pos::db::Fixed4::fromText(qty),
                   pos::db::Fixed4::fromInt(30),
                   pos::db::Fixed4::fromInt(10000),
                   received,
                   received == "1" ? date : QString(),
                   "C0001",
                   from});
    }

    // The stored rows of a day, one text per row, by sending store, number and line.
    QStringList storedRows(const QString& date, const QString& columns)
    {
        // Column names cannot be bound as parameters, so they are pasted into the text, while the
        // day is bound. The full sort order lets a test compare the list row by row.
        pos::db::Statement st(adminSession(),
                              QStringLiteral("SELECT %1 FROM 영업수평이동 WHERE 발생일자 = :d "
                                             "ORDER BY 반출매장코드, 반출번호, 반출연번")
                                  .arg(columns));
        st.bindText("d", date);
        // A fatal assertion cannot be used in a function that returns a value, so a failed open is
        // recorded and the function goes on.
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        QStringList out;
        for (bool more = st.first(); more; more = st.next()) {
            QStringList cells;
            for (int c = 0; c < st.columnCount(); ++c)
                cells << st.text(c);
            // An empty cell still takes its place, so it shows as two blanks in a row between its
            // neighbours.
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
};
