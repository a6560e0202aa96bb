/*
 * Books, numbers, saves, loads and deletes the slips by which the signed-on store sends goods to
 * other stores. A product code becomes a line of cell texts that carries the prices and settings
 * of both stores; a save turns these texts back into numbers, computes the figures and inserts the
 * rows. Slip numbers are read and not reserved, so save repeats saveOnce when another counter was
 * faster. Once a line has been received, the slip can be neither replaced nor deleted, which is
 * tested on the screen's lines and again in the database.
 */
#include "stock/TransferSlip.h"

#include "app/AppServices.h"
#include "app/RegistrationLimit.h"
#include "db/Statement.h"
#include "db/TableInserter.h"
#include "db/WriteRecovery.h"

#include <QDateTime>
#include <QSet>
#include <QThread>

#include <random>

using namespace pos::db;
using namespace pos::app;

namespace pos::stock {

namespace {

const QString kSaveCancelled = QStringLiteral(" 저장이 취소 되었습니다.....");
// Shows thousands separators and no decimals, 12000 as "12,000". Cells written this way need their
// commas removed before they are read as numbers, as TransferTotal does.
const QString kAmount = QStringLiteral("#,##0");
const QString kProductError = QStringLiteral("제품정보 오류");

// Text without thousands separators, for the cells that ComputeTransferFigures and saveOnce read
// back with CellNumber.
QString plain(Fixed4 value)
{
    return value.toPlainString();
}

// The columns of a stored transfer row, in the order a save writes them.
QStringList TransferColumns()
{
    // These 35 names pair by position with the values saveOnce appends to a row. A column added in
    // the middle needs its value at the same place there, or the values after it land in the wrong
    // columns.
    return QStringList{
        "발생일자",       "반출매장코드",   "반입매장코드",     "브랜드",         "품번",
        "색상",           "사이즈위치",     "반출번호",         "반출연번",       "판매구분",
        "사이즈",         "이동수량",       "최초판매단가",     "반출단수구분",   "반출매장수수료율",
        "반출현판매단가", "반출공급단가",   "반출공급금액",     "반출부가세",     "반입단수구분",
        "반입번호",       "반입연번",       "반입매장수수료율", "반입현판매단가", "반입공급단가",
        "반입공급금액",   "반입부가세",     "인수증구분",       "처리일자",       "반출부가세구분",
        "반출부가세처리", "반입부가세구분", "반입부가세처리",   "창고코드",       "입력사번"};
}

} // namespace

QStringList TransferHeaders()
{
    QStringList h = {"No.",      "품번",   "색상",     "사이즈", "수량",
                     "판매단가", "수수료", "반입매장", "매장명", "판매구분"};
    // The list has to reach its full length before the assignments below, which index into it. A
    // column without an assignment keeps an empty title.
    while (h.size() < TransferCol::Count)
        h << QString();
    h[TransferCol::Brand] = QStringLiteral("11브랜드");
    h[TransferCol::SizePosition] = QStringLiteral("12사이즈위치");
    h[TransferCol::FirstPrice] = QStringLiteral("13최초판매단가");
    h[TransferCol::SendRounding] = QStringLiteral("14반출단수구분");
    h[TransferCol::SendVatKind] = QStringLiteral("15반출부가세구분");
    h[TransferCol::SendVatHandling] = QStringLiteral("16반출부가세처리");
    h[TransferCol::SendRate] = QStringLiteral("17반출매장수수료율");
    h[TransferCol::SendPrice] = QStringLiteral("18반출현판매단가");
    h[TransferCol::RecvRounding] = QStringLiteral("21반입단수구분");
    h[TransferCol::RecvVatKind] = QStringLiteral("22반입부가세구분");
    h[TransferCol::RecvVatHandling] = QStringLiteral("23반입부가세처리");
    h[TransferCol::RecvRate] = QStringLiteral("24반입매장수수료율");
    h[TransferCol::RecvPrice] = QStringLiteral("25반입현판매단가");
    h[TransferCol::Warehouse] = QStringLiteral("26창고코드");
    h[TransferCol::ReceiptFlag] = QStringLiteral("29인수증구분");
    h[TransferCol::NewSendNo] = QStringLiteral("31출고번호");
    h[TransferCol::NewSendSeq] = QStringLiteral("32출고연번");
    h[TransferCol::NewRecvNo] = QStringLiteral("33입고번호");
    h[TransferCol::NewRecvSeq] = QStringLiteral("34입고연번");
    h[TransferCol::SendNo] = QStringLiteral("35출고번호");
    h[TransferCol::SendSeq] = QStringLiteral("36출고연번");
    h[TransferCol::RecvNo] = QStringLiteral("37입고번호");
    h[TransferCol::RecvSeq] = QStringLiteral("38입고연번");
    return h;
}

// Copies what the two price rows and the two stores' settings say at this moment into the line, so
// a later save needs no further price lookup. The quantity starts at 1. Slip numbers and receipt
// flag are left at their defaults, as the line is not stored yet.
TransferLine BookTransferLine(const ProductRow& product, const QString& style, const QString& colour,
                              const QString& size, const PriceRow& senderPrice, const StoreSettings& sender,
                              const PriceRow& receiverPrice, const StoreSettings& receiver,
                              const QString& warehouse)
{
    TransferLine l;
    l.style = style;
    l.colour = colour;
    l.size = size;
    l.quantity = QStringLiteral("1");
    // The sender's price is kept twice: formatted here for display and totals, and plain in
    // sendPrice, from which the supply figures are computed.
    l.price = senderPrice.currentPrice.format(kAmount);
    l.rate = plain(senderPrice.storeRate);
    l.receiver = receiver.code;
    l.receiverName = receiver.name;
    l.saleKind = senderPrice.saleKindLabel;
    l.brand = product.brand;
    // load() passes the stored position through the same function, so booked and loaded lines
    // carry it in one form.
    l.sizePosition = TwoDigitPosition(product.sizePosition);
    l.firstPrice = plain(senderPrice.firstPrice);
    l.sendRounding = sender.rounding;
    l.sendVatKind = sender.vatKind;
    l.sendVatHandling = sender.vatHandling;
    l.sendRate = plain(senderPrice.storeRate);
    l.sendPrice = plain(senderPrice.currentPrice);
    l.recvRounding = receiver.rounding;
    l.recvVatKind = receiver.vatKind;
    l.recvVatHandling = receiver.vatHandling;
    // Rate and price of the receiving side come from that store's own price row and may differ
    // from the sender's.
    l.recvRate = plain(receiverPrice.storeRate);
    l.recvPrice = plain(receiverPrice.currentPrice);
    l.warehouse = warehouse;
    return l;
}

// Works out the figures once per side, with that side's price, rate, VAT kind and rounding. For 3
// pieces at a sending price of 10,000 and a receiving price of 9,000, SupplyFigures gets gross
// amounts of 30,000 and 27,000. A negative quantity gives negative gross amounts.
TransferFigures ComputeTransferFigures(const TransferLine& line, qint64 quantity)
{
    const Fixed4 q = Fixed4::fromInt(quantity);
    const Fixed4 sendPrice = CellNumber(line.sendPrice);
    const Fixed4 recvPrice = CellNumber(line.recvPrice);
    TransferFigures f;
    f.sending = SupplyFigures(sendPrice, CellNumber(line.sendRate), q * sendPrice, line.sendVatKind,
                              line.sendRounding);
    f.receiving = SupplyFigures(recvPrice, CellNumber(line.recvRate), q * recvPrice, line.recvVatKind,
                                line.recvRounding);
    return f;
}

// Adds up the cells as displayed, hence the commas are removed first. Lines of 2 at "12,000" and 1
// at "5,000" give a quantity of 3 and an amount of 29,000. Lines without a style do not count.
TransferTotals TransferTotal(const QList<TransferLine>& lines)
{
    TransferTotals t;
    for (const TransferLine& l : lines) {
        if (!l.hasStyle())
            continue;
        const Fixed4 q = CellNumber(QString(l.quantity).remove(QLatin1Char(',')));
        t.quantity += q;
        t.amount += q * CellNumber(QString(l.price).remove(QLatin1Char(',')));
    }
    return t;
}

// Adds the receipt flags of the lines, with an empty or unreadable flag as 0. For flags of "0" and
// "1" the sum is the number of received lines, and save and remove refuse as soon as it is above
// 0.
int ReceiptSum(const QList<TransferLine>& lines)
{
    int sum = 0;
    for (const TransferLine& l : lines)
        sum += static_cast<int>(ParseWholeNumber(l.receiptFlag).value_or(0));
    return sum;
}

// Picks the lines worth storing: those with a style and a whole quantity other than zero. Negative
// quantities pass. The parsed quantity is kept beside the copied line, so the later steps need not
// read the cell again.
QList<StoredTransferLine> StorableTransferLines(const QList<TransferLine>& lines)
{
    QList<StoredTransferLine> out;
    for (const TransferLine& l : lines) {
        if (!l.hasStyle())
            continue;
        const std::optional<qint64> q = ParseWholeNumberLoose(l.quantity);
        if (!q || *q == 0)
            continue;
        StoredTransferLine s;
        s.quantity = *q;
        s.line = l;
        out.append(s);
    }
    return out;
}

QList<int> StorablePositions(const QList<TransferLine>& lines)
{
    QList<int> out;
    for (int i = 0; i < lines.size(); ++i) {
        const TransferLine& l = lines[i];
        const std::optional<qint64> q = ParseWholeNumberLoose(l.quantity);
        if (l.hasStyle() && q && *q != 0)
            out.append(i + 1);
    }
    return out;
}

// The order of the tests decides which reason the clerk sees. The own store comes first because
// openReceiver does not look it up and passes null for it, which would otherwise read as unknown.
// State "3" is told apart before the general test for anything but "0".
ReceiverRefusal CheckReceiver(const QString& code, const QString& sender, const StoreSettings* store)
{
    if (code == sender)
        return ReceiverRefusal::OwnStore;
    if (!store)
        return ReceiverRefusal::Unknown;
    if (store->state == QLatin1String("3"))
        return ReceiverRefusal::Ended;
    if (store->state != QLatin1String("0"))
        return ReceiverRefusal::NotTrading;
    return ReceiverRefusal::None;
}

QString ReceiverRefusalText(ReceiverRefusal refusal)
{
    switch (refusal) {
    case ReceiverRefusal::None:
        break;
    case ReceiverRefusal::OwnStore:
        return QStringLiteral("자기 매장으로는 반출할 수 없습니다.");
    case ReceiverRefusal::Unknown:
        // The text ends in a space because openReceiver appends the store code to it at a save.
        return QStringLiteral("반입매장코드가 없습니다. ");
    case ReceiverRefusal::Ended:
        return QStringLiteral("[*] 반입매장이 거래종료된 매장입니다.......");
    case ReceiverRefusal::NotTrading:
        return QStringLiteral("[*] 반입매장이 거래중인 매장이 아닙니다.......");
    }
    return QString();
}

// --- TransferSlipStore ------------------------------------------------------------------

bool TransferSlipStore::receivingStores(QStringList* items, QString* error)
{
    items->clear();
    // The same stores CheckReceiver lets through.
    Statement st(m_services.session,
                 QStringLiteral("SELECT 거래처코드, 거래처약명 FROM 공통거래처마스터 "
                                "WHERE 거래처구분 = 'M' AND 진행구분 = '0' AND 거래처코드 <> :p_Code "
                                "ORDER BY 거래처코드"));
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    // An item is the code, a colon and the name. Only trading stores other than the signed-on one
    // are offered, so a code typed by hand still has to pass openReceiver.
    for (bool more = st.first(); more; more = st.next())
        items->append(st.text(0) + QLatin1Char(':') + st.text(1));
    return true;
}

// Builds its items in the same code:name form as receivingStores, but filters on the partner kind
// alone and not on a trading state.
bool TransferSlipStore::warehouses(QStringList* items, QString* error)
{
    items->clear();
    Statement st(m_services.session, QStringLiteral("SELECT 거래처코드, 거래처약명 FROM 공통거래처마스터 "
                                                    "WHERE 거래처구분 = 'C' ORDER BY 거래처코드"));
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next())
        items->append(st.text(0) + QLatin1Char(':') + st.text(1));
    return true;
}

// Finding no settings row is not an error: the method then returns true and sets ready to false.
// It returns false only when the query fails, and ready is left as it was.
bool TransferSlipStore::settingsReady(bool* ready, QString* error)
{
    Statement st(m_services.session, QStringLiteral("SELECT COUNT(*) FROM 환경설정 WHERE 구분 = '11'"));
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    *ready = st.integer(0) > 0;
    return true;
}

// A false result has two meanings, told apart by the error text: empty when there is no such
// store, filled when the read failed. That is why the text is cleared first and why openReceiver
// looks at it before judging the store. The output is reset too, so no values of an earlier store
// remain.
bool TransferSlipStore::storeSettings(const QString& code, StoreSettings* out, QString* error)
{
    error->clear();
    *out = StoreSettings();
    Statement st(m_services.session,
                 QStringLiteral("SELECT 거래처코드, 거래처약명, 단수구분, 부가세구분, 부가세처리, 진행구분 "
                                "FROM 공통거래처마스터 WHERE 거래처구분 = 'M' AND 거래처코드 = :p_Code"));
    st.bindText(QStringLiteral("p_Code"), code);
    m_services.trace.write(QStringLiteral("pos.sql"), st.sql());
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    if (st.eof())
        return false;
    out->code = st.text(0);
    out->name = st.text(1);
    out->rounding = st.text(2);
    out->vatKind = st.text(3);
    out->vatHandling = st.text(4);
    out->state = st.text(5);
    return true;
}

// Returns the highest number of the day plus one, on the sending or the receiving side; 12 leads
// to 13, and a day without slips starts at 1. The number is not held for the caller: another
// counter can read the same one until either has saved, which the repeat loop in save copes with.
bool TransferSlipStore::maxNumber(bool receiving, const QString& date, const QString& store, QString* next)
{
    // Another store's receiving numbers are not readable on a secured server:
    // the server's function returns only the highest one.
    const bool server = receiving && m_services.session.dialect().kind() == Dialect::Kind::PostgreSQL;
    Statement st(m_services.session,
                 server ? QStringLiteral("SELECT pos_last_receipt_number(:p1, :p2)")
                 : receiving ? QStringLiteral("SELECT MAX(반입번호) FROM 영업수평이동 WHERE 발생일자 = :p1 "
                                              "AND 반입매장코드 = :p2")
                             : QStringLiteral("SELECT MAX(반출번호) FROM 영업수평이동 WHERE 발생일자 = :p1 "
                                              "AND 반출매장코드 = :p2"));
    st.bindText(QStringLiteral("p1"), date);
    st.bindText(QStringLiteral("p2"), store);
    if (!st.open())
        return false;
    *next = FourDigits(ParseWholeNumber(st.text(0)).value_or(0) + 1);
    return true;
}

// Supplies a proposed number for a new slip. It stores nothing, and saveOnce reads the highest
// number again for a new slip, so the number finally saved can be a higher one.
bool TransferSlipStore::nextNumber(const QString& date, QString* number, QString* error)
{
    Statement st(m_services.session, QStringLiteral("SELECT MAX(반출번호) FROM 영업수평이동 "
                                                    "WHERE 발생일자 = :p_Date AND 반출매장코드 = :p_Code"));
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    m_services.trace.write(QStringLiteral("sql.sql"), st.sql());
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    *number = FourDigits(ParseWholeNumber(st.text(0)).value_or(0) + 1);
    return true;
}

// Turns the stored rows back into lines of the kind bookProduct makes, so a loaded slip can be
// edited and saved the same way. Prices, rates and settings come from the stored rows and not from
// today's price tables. The number is brought to four digits before the search, as saveOnce does
// before writing.
bool TransferSlipStore::load(const QString& date, const QString& number, QList<TransferLine>* lines,
                             QString* error)
{
    lines->clear();
    Statement st(
        m_services.session,
        QStringLiteral("SELECT r.*, g.거래처약명 AS 반입매장명 FROM 영업수평이동 r "
                       "JOIN 공통거래처마스터 g ON g.거래처구분 = 'M' AND g.거래처코드 = r.반입매장코드 "
                       "WHERE r.발생일자 = :p_Date AND r.반출매장코드 = :p_Code AND r.반출번호 = :p_No "
                       "ORDER BY r.반출연번"));
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_No"), FourDigits(number));
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next()) {
        // Columns are read by name because SELECT r.* fixes no positions. The second helper hides
        // the parameter called number inside the loop; the parameter has been bound by then.
        auto text = [&st](const char* column) { return st.text(QString::fromUtf8(column)); };
        auto number = [&st](const char* column) { return st.decimal(QString::fromUtf8(column)); };
        TransferLine l;
        l.style = text("품번");
        l.colour = text("색상");
        l.size = text("사이즈");
        l.quantity = number("이동수량").format(kAmount);
        l.price = number("반출현판매단가").format(kAmount);
        l.rate = number("반출매장수수료율").format(kAmount);
        l.receiver = text("반입매장코드");
        l.receiverName = text("반입매장명");
        // The stored code is shown as its label, and saveOnce turns the label back with
        // SaleKindCode.
        l.saleKind = SaleKindLabel(text("판매구분"));
        l.brand = text("브랜드");
        l.sizePosition = TwoDigitPosition(text("사이즈위치"));
        l.firstPrice = number("최초판매단가").format(QStringLiteral("0"));
        l.sendRounding = text("반출단수구분");
        l.sendVatKind = text("반출부가세구분");
        l.sendVatHandling = text("반출부가세처리");
        l.sendRate = plain(number("반출매장수수료율"));
        l.sendPrice = plain(number("반출현판매단가"));
        l.recvRounding = text("반입단수구분");
        l.recvVatKind = text("반입부가세구분");
        l.recvVatHandling = text("반입부가세처리");
        l.recvRate = plain(number("반입매장수수료율"));
        l.recvPrice = plain(number("반입현판매단가"));
        l.warehouse = text("창고코드");
        // ReceiptSum reads this flag, so a loaded slip with a received line is refused before
        // anything is written.
        l.receiptFlag = text("인수증구분");
        l.sendNo = text("반출번호");
        l.sendSeq = text("반출연번");
        l.recvNo = text("반입번호");
        l.recvSeq = text("반입연번");
        lines->append(l);
    }
    return true;
}

// Looks up the product, the sender's price, the receiving store and the receiver's price in that
// order, and stops at the first that fails, with its message shown. After each lookup a filled
// error text means the read failed, while an empty result without one means there is no such row.
// productMissing may be null and becomes true only when the product itself was not found.
std::optional<TransferLine> TransferSlipStore::bookProduct(const ProductCodeParts& parts, const QString& date,
                                                           const QString& receiver, const QString& warehouse,
                                                           const StoreSettings& sender, bool* productMissing)
{
    if (productMissing)
        *productMissing = false;
    Messages& messages = m_services.messages;
    Session& session = m_services.session;
    QString error;
    auto readFailed = [&]() {
        messages.error(error, QStringLiteral("오류"));
        return std::nullopt;
    };
    const std::optional<ProductRow> product =
        LookupProductByCode(session, StockScreen::TransferOut, parts.style, parts.colour, parts.size, &error);
    if (!error.isEmpty())
        return readFailed();
    if (!product) {
        if (productMissing)
            *productMissing = true;
        messages.warning(QStringLiteral("제품정보가 없습니다."), kProductError);
        return std::nullopt;
    }
    const std::optional<PriceRow> senderPrice =
        LookupPriceRow(session, m_services.context.StoreCode, parts.style, parts.colour, date, &error);
    if (!error.isEmpty())
        return readFailed();
    if (!senderPrice) {
        messages.warning(QStringLiteral("반출매장에 없습니다."), kProductError);
        return std::nullopt;
    }
    // The receiving store is checked before its prices, so that a mistyped
    // code is reported as such and not as a missing price.
    StoreSettings receiving;
    // openReceiver has already shown the reason when it returns false, so nothing more is reported
    // here.
    if (!openReceiver(receiver, false, &receiving))
        return std::nullopt;
    const std::optional<PriceRow> receiverPrice =
        LookupReceiverPriceRow(session, receiver, parts.style, parts.colour, date, &error,
                               TraceTarget{&m_services.trace, QStringLiteral("pos.sql")});
    if (!error.isEmpty())
        return readFailed();
    if (!receiverPrice) {
        messages.warning(QStringLiteral("반입매장에 정보가 없습니다."), kProductError);
        return std::nullopt;
    }
    return BookTransferLine(*product, parts.style, parts.colour, parts.size, *senderPrice, sender,
                            *receiverPrice, receiving, warehouse);
}

// Ends a write after a database error. saveOnce leaves its transaction as it is when it returns
// Failed, and the recovery started here deals with it.
CommandOutcome TransferSlipStore::fail()
{
    RecoverFromWriteError(m_services.session, m_services.messages, kSaveCancelled);
    return CommandOutcome::Failed;
}

// Looks up a store and shows the message itself when it may not receive goods. With atSave unset
// the warnings carry the product title used while booking; at a save the titles differ and an
// unknown code is named in the text, since it may belong to any line of the slip.
bool TransferSlipStore::openReceiver(const QString& code, bool atSave, StoreSettings* out)
{
    Messages& messages = m_services.messages;
    QString error;
    // The own code skips the query, and CheckReceiver then refuses it by comparing the codes.
    const bool found = code != m_services.context.StoreCode && storeSettings(code, out, &error);
    if (!error.isEmpty()) {
        messages.error(error, QStringLiteral("오류"));
        return false;
    }
    const ReceiverRefusal refusal = CheckReceiver(code, m_services.context.StoreCode, found ? out : nullptr);
    if (refusal == ReceiverRefusal::None)
        return true;
    const QString text = ReceiverRefusalText(refusal);
    if (!atSave)
        messages.warning(text, kProductError);
    else if (refusal == ReceiverRefusal::OwnStore)
        messages.warning(text, QStringLiteral("입력오류"));
    else if (refusal == ReceiverRefusal::Unknown)
        messages.warning(text + code, QStringLiteral("입력오류"));
    else
        messages.error(text, QStringLiteral("오류"));
    return false;
}

// Tests the receiver passed in and then the receivers of the lines that will be stored, a repeated
// code just once. The stores are looked up again because one may have stopped trading since its
// line was booked. It stops at the first refusal, so the clerk gets a single message.
bool TransferSlipStore::checkReceivers(const QString& receiver, const QList<TransferLine>& lines)
{
    QStringList codes;
    if (!receiver.isEmpty())
        codes << receiver;
    for (const StoredTransferLine& s : StorableTransferLines(lines))
        if (!codes.contains(s.line.receiver))
            codes << s.line.receiver;
    for (const QString& code : std::as_const(codes)) {
        StoreSettings store;
        if (!openReceiver(code, true, &store))
            return false;
    }
    return true;
}

// Removes the lines of the slip not yet received; a null receiver means those for whichever store.
// The caller must have begun a transaction, because it learns only afterwards, from receivedRows,
// whether the removal may stand. In the DELETE a missing receipt flag counts as open, since
// comparing NULL with '1' directly would leave such a row behind.
bool TransferSlipStore::deleteOpenRows(const QString& date, const QString& number, const QString* receiver)
{
    // Received rows belong to the receiving store now and are never removed
    // here; a receipt registered while this runs keeps its rows. On the
    // server a store removes its lines through a function of the server's:
    // it holds no DELETE on the table every store shares.
    const bool server = m_services.session.dialect().kind() == Dialect::Kind::PostgreSQL;
    Statement st(m_services.session,
                 server ? QStringLiteral("SELECT pos_delete_transfer(:p_Code, :p_Date, :p_No, :p_Code2)")
                        : QStringLiteral("DELETE FROM 영업수평이동 WHERE 발생일자 = :p_Date AND 반출매장코드 = :p_Code "
                                         "AND 반출번호 = :p_No AND COALESCE(인수증구분, '0') <> '1'%1")
                              .arg(receiver ? QStringLiteral(" AND 반입매장코드 = :p_Code2") : QString()));
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_No"), number);
    // The server function takes four arguments and needs the last one bound in any case. The
    // DELETE contains the parameter only when a receiver was given.
    if (receiver || server)
        st.bindText(QStringLiteral("p_Code2"), receiver ? *receiver : QString());
    return server ? st.open() : st.exec();
}

// Counts received lines of the slip whoever the receiver is. It is called after deleteOpenRows on
// purpose: counted beforehand, a receipt registered between the count and the delete would go
// unnoticed and the slip would lose just its open lines.
bool TransferSlipStore::receivedRows(const QString& date, const QString& number, int* count)
{
    Statement st(m_services.session,
                 QStringLiteral("SELECT COUNT(*) FROM 영업수평이동 WHERE 발생일자 = :p_Date "
                                "AND 반출매장코드 = :p_Code AND 반출번호 = :p_No AND 인수증구분 = '1'"));
    st.bindText(QStringLiteral("p_Date"), date);
    st.bindText(QStringLiteral("p_Code"), m_services.context.StoreCode);
    st.bindText(QStringLiteral("p_No"), number);
    if (!st.open())
        return false;
    *count = static_cast<int>(st.integer(0));
    return true;
}

// Tells, after a failed insert, whether a number clash can explain it and another round makes
// sense. It checks the sending number first and then the receiving number of each store involved.
// A query that fails here counts as not taken, so a broken connection does not by itself lead to a
// repeat.
bool TransferSlipStore::numbersTaken(const QString& date, const QList<StoredTransferLine>& stored)
{
    if (stored.isEmpty())
        return false;
    const QString store = m_services.context.StoreCode;
    const QString sendNo = stored.first().sendNo;
    Statement sending(m_services.session,
                      QStringLiteral("SELECT COUNT(*) FROM 영업수평이동 WHERE 발생일자 = :p_Date "
                                     "AND 반출매장코드 = :p_Code AND 반출번호 = :p_No"));
    sending.bindText(QStringLiteral("p_Date"), date);
    sending.bindText(QStringLiteral("p_Code"), store);
    sending.bindText(QStringLiteral("p_No"), sendNo);
    if (sending.open() && sending.integer(0) > 0)
        return true;
    const bool server = m_services.session.dialect().kind() == Dialect::Kind::PostgreSQL;
    // The slip's own rows are excluded, as they may rightly hold the number. The CASE turns the
    // function's truth value into 1 or 0, so both variants are read with integer().
    Statement receiving(
        m_services.session,
        server ? QStringLiteral("SELECT CASE WHEN pos_receipt_number_taken(:p_Date, :p_To, :p_No, "
                                ":p_Code, :p_Send) THEN 1 ELSE 0 END")
               : QStringLiteral("SELECT COUNT(*) FROM 영업수평이동 WHERE 발생일자 = :p_Date "
                                "AND 반입매장코드 = :p_To AND 반입번호 = :p_No "
                                "AND NOT (반출매장코드 = :p_Code AND 반출번호 = :p_Send)"));
    QSet<QString> seen;
    // Lines of one receiver that share a receiving number need a single query.
    for (const StoredTransferLine& s : stored) {
        const QString key = s.line.receiver + QLatin1Char('|') + s.recvNo;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        receiving.bindText(QStringLiteral("p_Date"), date);
        receiving.bindText(QStringLiteral("p_To"), s.line.receiver);
        receiving.bindText(QStringLiteral("p_No"), s.recvNo);
        receiving.bindText(QStringLiteral("p_Code"), store);
        receiving.bindText(QStringLiteral("p_Send"), s.sendNo);
        if (receiving.open() && receiving.integer(0) > 0)
            return true;
    }
    return false;
}

// Makes one complete try in its own transaction. Received and Conflict have already rolled back
// when they are returned; for Conflict this is essential, because save then calls the method again
// and it begins a new transaction. Failed leaves the clearing up to fail().
TransferSlipStore::Attempt TransferSlipStore::saveOnce(const QString& date, const QString& number,
                                                       bool newSlip, const QList<TransferLine>& lines,
                                                       QString* savedNumber)
{
    Session& session = m_services.session;
    const QString store = m_services.context.StoreCode;
    const QString no = FourDigits(number);
    if (!session.begin())
        return Attempt::Failed;

    // A loaded slip is replaced. A new slip removes nothing: the number in the
    // box is only a proposal, and another counter may have saved under it.
    if (!newSlip) {
        if (!deleteOpenRows(date, no, nullptr))
            return Attempt::Failed;
        int received = 0;
        if (!receivedRows(date, no, &received))
            return Attempt::Failed;
        // The open lines are already deleted at this point, and the rollback brings them back, so
        // a partly received slip stays whole.
        if (received > 0) {
            session.rollback();
            return Attempt::Received;
        }
    }

    // Numbering follows the delete, so the replaced rows no longer count when the highest
    // receiving number is read.
    QList<StoredTransferLine> stored = StorableTransferLines(lines);
    NumberingInput numbering;
    numbering.newSlip = newSlip;
    numbering.sendNo = no;
    // A new slip takes the next free number read inside this transaction in place of the one in
    // the box; a loaded slip keeps its own.
    if (newSlip && !maxNumber(false, date, store, &numbering.sendNo))
        return Attempt::Failed;
    // The lambda supplies the next number of a given receiving store, as receiving numbers run
    // separately for each store and day. A failed read there makes the save fail.
    const bool numbered = NumberTransferLines(
        stored, StorablePositions(lines), numbering,
        [&](const QString& receiver, QString* next) { return maxNumber(true, date, receiver, next); });
    if (!numbered)
        return Attempt::Failed;
    *savedNumber = numbering.sendNo;

    // All lines go in with one multi-row insert.
    MultiRowInserter insert(session, QStringLiteral("영업수평이동"), TransferColumns());
    for (const StoredTransferLine& s : std::as_const(stored)) {
        const TransferLine& l = s.line;
        // The figures are worked out afresh from the line's prices and rates at each try, so an
        // edited quantity is reflected in both sides' amounts.
        const TransferFigures f = ComputeTransferFigures(l, s.quantity);
        QList<SqlValue> row;
        row << date << store << l.receiver << l.brand << l.style << l.colour << l.sizePosition << s.sendNo
            << s.sendSeq << SaleKindCode(l.saleKind) << l.size << Fixed4::fromInt(s.quantity)
            << CellNumber(l.firstPrice);
        row << l.sendRounding << CellNumber(l.sendRate) << CellNumber(l.sendPrice)
            << f.sending.unitSupplyPrice << f.sending.supplyAmount << f.sending.vat;
        row << l.recvRounding << s.recvNo << s.recvSeq << CellNumber(l.recvRate) << CellNumber(l.recvPrice)
            << f.receiving.unitSupplyPrice << f.receiving.supplyAmount << f.receiving.vat;
        // The row starts with receipt flag "0", open for the receiving store. The slip date also
        // serves as 처리일자, and the store code fills 입력사번.
        row << QStringLiteral("0") << date << l.sendVatKind << l.sendVatHandling << l.recvVatKind
            << l.recvVatHandling << l.warehouse << store;
        insert.add(row);
    }
    if (!insert.flush()) {
        // The rollback must come before numbersTaken: after an error PostgreSQL refuses further
        // statements in the same transaction.
        session.rollback();
        return numbersTaken(date, stored) ? Attempt::Conflict : Attempt::Failed;
    }
    if (!session.commit())
        return Attempt::Failed;
    return Attempt::Ok;
}

// Runs the checks that need no transaction first, then tries to store the slip until it succeeds,
// is refused or fails for good. The receipt flags tested here are those on the screen; saveOnce
// counts the stored ones again for a loaded slip. savedNumber is what the caller should go by, as
// a new slip can end up under another number than the one passed in.
CommandOutcome TransferSlipStore::save(const QString& date, const QString& number, const QString& receiver,
                                       bool newSlip, const QList<TransferLine>& lines, QString* savedNumber)
{
    Messages& messages = m_services.messages;
    if (!CheckRegistrationLimit(date, m_services.context, messages))
        return CommandOutcome::Refused;
    if (!IsSlipNumberComplete(number)) {
        messages.warning(QStringLiteral("전표번호를 확인해주세요."), kProductError);
        return CommandOutcome::Refused;
    }
    if (ReceiptSum(lines) > 0) {
        messages.warning(QStringLiteral("데이타를 수정 할수 없습니다."), QStringLiteral("삭제 불가"));
        return CommandOutcome::Refused;
    }
    if (!checkReceivers(receiver, lines))
        return CommandOutcome::Refused;

    // Numbers are read, not reserved: a number another counter (or, for the
    // receiving numbers, another store) stored meanwhile is given up for the
    // next free one. Counters that keep colliding wait a little, longer each
    // time and by a random amount.
    std::mt19937 jitter(static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch()) ^
                        static_cast<std::mt19937::result_type>(reinterpret_cast<quintptr>(this)));
    // A new slip can move on to another sending number in each round. A loaded slip keeps its
    // sending number, and only its receiving numbers can change, so it gets fewer rounds.
    const int rounds = newSlip ? 50 : 5;
    for (int round = 0; round < rounds; ++round) {
        if (round > 0) {
            // The upper limit doubles from 10 ms in round 1 to 20, 40 and 80; round 5 would give
            // 160 and is cut to 100, as are the later ones. Fifty rounds thus wait at most 4,650
            // ms in total, five rounds at most 150. The calling thread sleeps meanwhile.
            const int ceiling = std::min(100, 5 << std::min(round, 5));
            QThread::msleep(
                static_cast<unsigned long>(std::uniform_int_distribution<int>(1, ceiling)(jitter)));
        }
        switch (saveOnce(date, number, newSlip, lines, savedNumber)) {
        case Attempt::Ok:
            return CommandOutcome::Done;
        case Attempt::Received:
            messages.warning(QStringLiteral("데이타를 수정 할수 없습니다."), QStringLiteral("삭제 불가"));
            return CommandOutcome::Refused;
        case Attempt::Conflict:
            // Goes on with the for loop, not just the switch; the next round reads the numbers
            // anew.
            continue;
        case Attempt::Failed:
            return fail();
        }
    }
    // Reached when the last permitted round still ended in a conflict.
    return fail();
}

// Refuses on what the screen shows, asks the clerk, and only then opens the transaction, so the
// question holds no locks of this method. The delete and the count of received lines share that
// transaction, and the commit follows only when the count is zero.
CommandOutcome TransferSlipStore::remove(const QString& date, const QString& number, const QString& receiver,
                                         const QList<TransferLine>& lines)
{
    Messages& messages = m_services.messages;
    if (!CheckRegistrationLimit(date, m_services.context, messages))
        return CommandOutcome::Refused;
    if (ReceiptSum(lines) > 0) {
        messages.warning(QStringLiteral("데이타를 삭제 할수 없습니다."), QStringLiteral("삭제 불가"));
        return CommandOutcome::Refused;
    }
    if (!messages.ask(QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)"), QStringLiteral("삭제 여부")))
        return CommandOutcome::Cancelled;
    Session& session = m_services.session;
    const QString no = FourDigits(number);
    if (!session.begin())
        return fail();
    if (!deleteOpenRows(date, no, &receiver))
        return fail();
    // The screen may be stale: what counts is whether the receiving store has
    // taken any line of the slip in by now.
    int received = 0;
    if (!receivedRows(date, no, &received))
        return fail();
    if (received > 0) {
        // Brings back the lines deleted a moment ago. It precedes the warning, so other counters
        // and the receiving store need not wait until the clerk closes the message.
        session.rollback();
        messages.warning(QStringLiteral("데이타를 삭제 할수 없습니다."), QStringLiteral("삭제 불가"));
        return CommandOutcome::Refused;
    }
    if (!session.commit())
        return fail();
    return CommandOutcome::Done;
}

} // namespace pos::stock
