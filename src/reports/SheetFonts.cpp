/*
 * Translates a cell's format into Qt's font, colour and alignment, so that different painters can
 * share the same rules. SheetFont resolves its face through SheetFontFamily, which remembers
 * answers for the life of the process; the other functions keep no state.
 */
#include "reports/SheetFonts.h"

#include <QFontDatabase>
#include <QHash>

using namespace pos::db;

namespace pos::reports {

QString SheetFontFamily(const QString& face)
{
    static QHash<QString, QString> resolved;
    const auto it = resolved.constFind(face);
    if (it != resolved.constEnd())
        return it.value();
    QString family = face;
    if (!QFontDatabase::hasFamily(face)) {
        static const char* const standIns[] = {"NanumGothicCoding", "Nanum Gothic Coding", "NanumGothic",
                                               "Noto Sans Mono CJK KR", "Noto Sans CJK KR"};
        // The first installed name in list order wins. If none is found, the requested face stays
        // and Qt does its own matching.
        for (const char* name : standIns) {
            const QString candidate = QString::fromLatin1(name);
            if (QFontDatabase::hasFamily(candidate)) {
                family = candidate;
                break;
            }
        }
    }
    resolved.insert(face, family);
    return family;
}

QFont SheetFont(const SheetCellFormat& format)
{
    QFont font(SheetFontFamily(format.fontName));
    // QFont needs a positive size; 10 is also what the workbook export falls back to.
    font.setPointSize(format.fontSize > 0 ? format.fontSize : 10);
    font.setBold(format.bold);
    font.setItalic(format.italic);
    font.setUnderline(format.underline);
    font.setStrikeOut(format.strikeout);
    return font;
}

QColor SheetColour(quint32 bgr)
{
    // The mask tests the high byte, which a BGR value leaves zero. 0x00FF0000 passes and becomes
    // pure blue.
    if (bgr & 0xFF000000u)
        return QColor(Qt::black);
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

Qt::Alignment SheetAlignment(const SheetCellFormat& format, bool isNumber)
{
    Qt::Alignment a;
    switch (format.hAlign) {
    case SheetHAlign::Left:
        a = Qt::AlignLeft;
        break;
    case SheetHAlign::Center:
        a = Qt::AlignHCenter;
        break;
    case SheetHAlign::Right:
        a = Qt::AlignRight;
        break;
    case SheetHAlign::General:
        // General depends on the content, so the caller has to say whether the cell holds a
        // number.
        a = isNumber ? Qt::AlignRight : Qt::AlignLeft;
        break;
    }
    switch (format.vAlign) {
    case SheetVAlign::Top:
        a |= Qt::AlignTop;
        break;
    case SheetVAlign::Bottom:
        a |= Qt::AlignBottom;
        break;
    case SheetVAlign::Center:
        a |= Qt::AlignVCenter;
        break;
    }
    return a;
}

} // namespace pos::reports
