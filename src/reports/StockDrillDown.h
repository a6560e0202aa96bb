#pragma once

#include "reports/ReportBuilder.h"

#include "db/Fixed4.h"

#include <QString>

namespace pos::db {
class Statement;
}

namespace pos::reports {

// The keys a stock status row hands its drill-downs, read from the options
// 품번, 색상, 사이즈 and 사이즈위치 and trimmed. The report date is the
// stock status's reference date, the upper bound of the history.
struct DrillDownKeys
{
    static inline const QString kStyle = QStringLiteral("품번");
    static inline const QString kColour = QStringLiteral("색상");
    static inline const QString kSize = QStringLiteral("사이즈");
    static inline const QString kSizePosition = QStringLiteral("사이즈위치");

    QString style;        // matched as a prefix
    QString colour;       // exact
    QString size;         // shown only
    QString sizePosition; // exact, the ledger only

    static DrillDownKeys fromParams(const ReportParams& params);
};

// What the four drill-downs share: keys, the template's headings and widths,
// and the fill of rows 1 to n with a total row, finished without taking
// the focus.
class StockDrillDownReport : public ReportBuilder
{
public:
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;

protected:
    struct Column
    {
        const char* heading;
        double width;
    };
    void layOut(SheetModel& sheet, std::initializer_list<Column> columns, int firstNumber,
                int lastNumber) const;
    virtual bool withSizePosition() const { return false; }
    virtual QString sql() const = 0;
    // Writes one statement row on sheet row `row`, adding to the total row's sums.
    virtual void fillRow(const db::Statement& st, const DrillDownKeys& keys, SheetModel& sheet, int row) = 0;
    virtual void fillTotal(SheetModel& sheet, int row) = 0;
    virtual void clearSums() = 0;
    // The file the statement's text is kept in, if any.
    virtual QString traceFile() const { return {}; }
};

// 제품원장: every arrival, return, sale and confirmed adjustment of one
// variant by date and partner, with the running stock.
class ProductLedgerReport : public StockDrillDownReport
{
public:
    static QString ledgerSql();
    void setupTemplate(SheetModel& sheet) const override;

protected:
    bool withSizePosition() const override { return true; }
    QString sql() const override { return ledgerSql(); }
    void fillRow(const db::Statement& st, const DrillDownKeys& keys, SheetModel& sheet, int row) override;
    void fillTotal(SheetModel& sheet, int row) override;
    void clearSums() override;

private:
    db::Fixed4 m_sums[4];
    db::Fixed4 m_stock;
};

// 입점현황 and 반품현황: one style and colour, all sizes, from head office
// and between stores.
class StockMovementDrillDown : public StockDrillDownReport
{
public:
    void setupTemplate(SheetModel& sheet) const override;

protected:
    explicit StockMovementDrillDown(bool returns) : m_returns(returns) {}
    void fillRow(const db::Statement& st, const DrillDownKeys& keys, SheetModel& sheet, int row) override;
    void fillTotal(SheetModel& sheet, int row) override;
    void clearSums() override;

    bool m_returns;

private:
    db::Fixed4 m_quantity, m_amount;
};

class StockArrivalsReport : public StockMovementDrillDown
{
public:
    StockArrivalsReport() : StockMovementDrillDown(false) {}
    static QString arrivalsSql();

protected:
    QString sql() const override { return arrivalsSql(); }
};

class StockReturnsReport : public StockMovementDrillDown
{
public:
    StockReturnsReport() : StockMovementDrillDown(true) {}
    static QString returnsSql();

protected:
    QString sql() const override { return returnsSql(); }
};

// 판매현황 (drill-down): sales of one style and colour by date, size and sale category.
class StockSalesReport : public StockDrillDownReport
{
public:
    static QString salesSql();
    void setupTemplate(SheetModel& sheet) const override;

protected:
    QString sql() const override { return salesSql(); }
    void fillRow(const db::Statement& st, const DrillDownKeys& keys, SheetModel& sheet, int row) override;
    void fillTotal(SheetModel& sheet, int row) override;
    void clearSums() override;
    QString traceFile() const override { return QStringLiteral("POS.SQL"); }

private:
    db::Fixed4 m_sums[3];
};

// The sale category as the sales drill-down labels it ("3:균일", "4:기타"), or "".
QString DrillDownSaleKindText(const QString& code);

} // namespace pos::reports
