/*
 * Maps a sale-type caption to its range of codes, with helpers for captions and column widths.
 * ChosenSaleType goes through FindChoice to an entry of kRanges, the one table that defines the
 * items. Captions are compared with their blanks removed on both sides.
 */
#include "reports/StockSaleTypes.h"

#include "reports/SheetModel.h"

#include <algorithm>

namespace pos::reports {

namespace {

// The first entry is also the fallback of ChosenSaleType, so the full range must stay first.
const SaleTypeRange kRanges[] = {
    {"전체", "0", "4"}, {"정상", "0", "1"}, {"가격인하", "2", "2"}, {"균일", "3", "3"}, {"기타", "4", "4"},
};

} // namespace

std::span<const SaleTypeRange> SaleTypeRanges()
{
    return kRanges;
}

QStringList SaleTypeItems()
{
    QStringList items;
    for (const SaleTypeRange& r : kRanges)
        items << QString::fromUtf8(r.item);
    return items;
}

const SaleTypeRange& ChosenSaleType(const QStringList& choices)
{
    const QString item = FindChoice(choices, SaleTypeItems());
    for (const SaleTypeRange& r : kRanges)
        if (item == QString::fromUtf8(r.item))
            return r;
    return kRanges[0];
}

QString ChoiceKey(const QString& caption)
{
    QString key = caption;
    key.remove(QLatin1Char(' '));
    return key;
}

QString FindChoice(const QStringList& choices, const QStringList& items)
{
    // The choices form the outer loop, so the earliest choice that matches wins, whatever the
    // order of the items.
    for (const QString& choice : choices)
        for (const QString& item : items)
            if (ChoiceKey(choice) == ChoiceKey(item))
                return item;
    return QString();
}

void FitWidthsToCellsAndHeadings(SheetModel& sheet, int row1, int col1, int row2, int col2)
{
    sheet.fitWidths(row1, col1, row2, col2, true);
    for (int c = col1; c <= col2; ++c) {
        // One character is added as a margin: a heading 8 wide asks for (8 + 1) * 256 = 2304.
        const int heading = (SheetModel::displayWidth(sheet.columnHeading(c)) + 1) * 256;
        sheet.setColumnWidth(c, std::max(sheet.columnWidth(c), heading));
    }
}

} // namespace pos::reports
