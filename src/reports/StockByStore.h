#pragma once

#include "reports/ReportBuilder.h"

#include "app/SessionContext.h"

#include <QString>

#include <optional>

namespace pos::reports {

// 매장별 재고 현황: for one style and colour, the stock of every head-office
// warehouse and of every other store, one column per size of the style.
// The product box's text is cut by the barcode layout: the style is its first
// characters, the colour the piece at the colour's place, each padded with
// blanks to its length. The sale-type choice applies to the stores only.
class StockByStoreReport : public ReportBuilder
{
public:
    // The product box's option (`--option 품번=...`).
    static inline const QString kProductOption = QStringLiteral("품번");
    static inline const QString kTraceFile = QStringLiteral("POS.SQL");

    // Sizes of a style in position order (:p_Style).
    static QString sizesSql();
    // The columns shown before any style is asked for: size group 'ZZ'.
    static QString openingSizesSql();
    // Stock per warehouse or store of the style and colour, one sum per size
    // position 01..N and their total (:p_Style, :p_Color, :p_매장코드,
    // :p_From구분, :p_To구분, :p_위치01.. :p_위치N).
    static QString stockSql(int sizes);

    // The screen hands in the signed-on store's layout; without one the
    // report reads the store's settings (07 style, 08 colour).
    void setLayout(const app::BarcodeLayout& layout) { m_layout = layout; }
    // Style and colour as the statements take them.
    static QString styleKey(const QString& box, const app::BarcodeLayout& layout);
    static QString colourKey(const QString& box, const app::BarcodeLayout& layout);

    void setupTemplate(SheetModel& sheet) const override;
    // The size columns of the opening screen.
    ReportOutcome openingColumns(db::Session& session, SheetModel& sheet) const;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;

private:
    std::optional<app::BarcodeLayout> m_layout;
};

} // namespace pos::reports
