#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace pos::reports {

class SheetModel;

// The sale-type selector of the stock reports ("전체", "정상", "가격인하", "균일",
// "기타"). Every item stands for a run of consecutive `판매구분` codes, so a
// statement filters with `판매구분 BETWEEN :from AND :to` and keeps one text
// for every item.
struct SaleTypeRange
{
    const char* item; // the selector's caption
    const char* from; // first 판매구분 of the item
    const char* to;   // last 판매구분 of the item
};

std::span<const SaleTypeRange> SaleTypeRanges();
QStringList SaleTypeItems();
// The item among `choices` (captions, blanks ignored); "전체" when none is there.
const SaleTypeRange& ChosenSaleType(const QStringList& choices);

// The caption of a selector item without its blanks, as `--choose` names it.
QString ChoiceKey(const QString& caption);
// The first of `items` that `choices` names (blanks ignored), or "" when none.
QString FindChoice(const QStringList& choices, const QStringList& items);

// Fits the widths of the columns to their cells, as the sheet does, but
// never narrower than the column's heading, so that every heading stays
// readable above narrow numbers.
void FitWidthsToCellsAndHeadings(SheetModel& sheet, int row1, int col1, int row2, int col2);

} // namespace pos::reports
