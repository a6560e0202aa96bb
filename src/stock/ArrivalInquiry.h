#pragma once

#include "db/Fixed4.h"

#include <QList>
#include <QString>

namespace pos::db {
class Session;
}

namespace pos::stock {

// Shipments head office booked to the store (영업출고반품, work kind '0',
// not re-purchases), as the arrival inquiry lists them. Only rows with every
// key part filled (slip and line number, style, colour, size position) count.

struct ArrivalSlip
{
    QString date;   // 출고일자, yyyymmdd
    QString number; // 출고번호
    db::Fixed4 quantity;
    db::Fixed4 supplyAmount;
    db::Fixed4 salesAmount; // quantity × current selling price, summed
};

struct ArrivalLine
{
    QString style, colour, size;
    db::Fixed4 quantity;
    db::Fixed4 sellingPrice; // 현판매단가
    db::Fixed4 commission;   // 매장수수료율
    db::Fixed4 unitSupply;   // 공급단가
    db::Fixed4 supplyAmount; // 공급금액
};

struct ArrivalTotals
{
    db::Fixed4 quantity;
    db::Fixed4 supplyAmount;
};

// The last day asked for: the month of `date` with day "31". Dates compare as
// text, so "31" also closes the shorter months.
QString ArrivalMonthEnd(const QString& date);

// The slips from `fromDate` to the end of its month, one per date and number.
bool ReadArrivalSlips(db::Session& session, const QString& store, const QString& fromDate,
                      QList<ArrivalSlip>* out, QString* error);
// The lines of one slip (line numbers above "0000").
bool ReadArrivalLines(db::Session& session, const QString& store, const QString& date, const QString& number,
                      QList<ArrivalLine>* out, QString* error);
ArrivalTotals SumArrivalLines(const QList<ArrivalLine>& lines);

} // namespace pos::stock
