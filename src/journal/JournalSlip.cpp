/*
 * Fixes the column layout of a sales line and the texts of the slip states that the journal
 * stores. Rows are plain string lists, so position alone says what a value is, and SaleColumn()
 * turns a name into that position. The lookup lists are built once, on first use, and only read
 * afterwards.
 */
#include "journal/JournalSlip.h"

#include "db/Fixed4.h"

#include <QHash>
#include <QUuid>

namespace pos::journal {

const QStringList& SaleColumns()
{
    static const QStringList columns = {
        "판매일자",     "매장코드",       "판매번호",   "판매연번",     "작업구분",     "입력구분",
        "판매구분",     "판매유형",       "배달구분",   "배달유형",     "재매입구분",   "브랜드",
        "품번",         "색상",           "사이즈위치", "사이즈",       "마춤사이즈",   "인수증구분",
        "단수구분",     "부가세구분",     "부가세처리", "매장수수료율", "중간수수료율", "할인율",
        "최초판매단가", "현판매단가",     "판매수량",   "에누리",       "실판매단가",   "공급단가",
        "공급금액",     "부가세",         "실판매금액", "중간관리금액", "납기예정일",   "고객코드",
        "전표일자",     "전표번호",       "전표연번",   "출고일자",     "출고번호",     "출고연번",
        "처리일자",     "입력사번",       "할인구분",   "적립포인트",   "적립금액",     "사용포인트",
        "사용금액",     "포인트적용코드", "전표키"};
    return columns;
}

int SaleColumn(const QString& name)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < SaleColumns().size(); ++i)
            h.insert(SaleColumns()[i], i);
        return h;
    }();
    return index.value(name, -1);
}

bool IsNumberColumn(int position)
{
    static const QList<bool> numbers = [] {
        const QStringList names = {
            "매장수수료율", "중간수수료율", "할인율",   "최초판매단가", "현판매단가", "판매수량",    "에누리",
            "실판매단가",   "공급단가",     "공급금액", "부가세",       "실판매금액", "중간관리금액"};
        QList<bool> flags(SaleColumns().size(), false);
        // Every name here has to be in SaleColumns(): SaleColumn() gives -1 for one that is not,
        // and that is no valid index.
        for (const QString& n : names)
            flags[SaleColumn(n)] = true;
        return flags;
    }();
    return position >= 0 && position < numbers.size() && numbers[position];
}

// These texts are stored in journal_slips.state and spelled out again in SaleJournal's SQL, so a
// change here has to be made there too.
QString SlipStateName(SlipState state)
{
    switch (state) {
    case SlipState::Unsent:
        return QStringLiteral("unsent");
    case SlipState::Sending:
        return QStringLiteral("sending");
    case SlipState::Posted:
        return QStringLiteral("posted");
    case SlipState::Refused:
        return QStringLiteral("refused");
    }
    return QString();
}

// An unknown name returns false and leaves *state as the caller set it.
bool ParseSlipState(const QString& name, SlipState* state)
{
    for (SlipState s : {SlipState::Unsent, SlipState::Sending, SlipState::Posted, SlipState::Refused}) {
        if (SlipStateName(s) == name) {
            *state = s;
            return true;
        }
    }
    return false;
}

// The column is position 32. row.value() gives an empty text for a row shorter than that instead
// of reading past its end.
QString JournalSlip::amountText() const
{
    const int column = SaleColumn(QStringLiteral("실판매금액"));
    db::Fixed4 sum;
    for (const QStringList& row : rows)
        sum = sum + db::Fixed4::fromText(row.value(column));
    return sum.toPlainString();
}

QString NewSlipKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace pos::journal
