#pragma once

#include "db/Fixed4.h"

#include <QList>
#include <QString>

#include <array>

namespace pos::db {
class Messages;
class Session;
} // namespace pos::db

namespace pos::peers {

// The five sale types a peer brand's day is split into, in the order of the
// entry grid: 정상, 할인, 가격인하, 균일, 기타 ('0' to '4').
constexpr int kSaleTypes = 5;

// A peer brand: its basic code ('OB') and its name.
struct PeerBrand
{
    QString code;
    QString name;
};

// A brand of the settings list: every basic-code brand, and every brand the
// store follows, with its mark.
struct PeerChoice
{
    QString code;
    QString name;
    bool followed = false;
};

// One brand's recorded amounts of a day, by sale type.
struct PeerDayAmounts
{
    QString code;
    QString name;
    std::array<qint64, kSaleTypes> amounts{};
    qint64 total = 0;
};

// One grid row as the clerk left it: the brand and the five amount cells' texts.
struct PeerSalesRow
{
    QString brandCode;
    std::array<QString, kSaleTypes> cells;
};

// One row of 영업타사일매출 to write.
struct PeerAmount
{
    QString brandCode;
    QChar saleType; // '0' .. '4'
    db::Fixed4 amount;
};

// The rows a date's grid stores: every cell other than empty or "0" becomes
// one row. A cell that is not a whole number of at least 0 stops the save;
// `badRow` (index into the rows) and `badType` say where.
struct PeerAmountRows
{
    QList<PeerAmount> amounts;
    int badRow = -1;
    int badType = -1;
    bool ok() const { return badRow < 0; }
};
PeerAmountRows CollectPeerAmounts(const QList<PeerSalesRow>& rows);

// An amount cell read as Enter reads it: commas removed, a 32-bit whole
// number; anything else reads as 0.
qint32 ReadAmountCell(const QString& text);
// "#,##0".
QString FormatAmount(qint64 value);

// The brands the store follows, by code.
bool LoadFollowedBrands(db::Session& session, const QString& store, QList<PeerBrand>* brands, QString* error);
// The store's recorded amounts of a date, per brand that is still a basic code.
bool LoadPeerAmounts(db::Session& session, const QString& store, const QString& date,
                     QList<PeerDayAmounts>* amounts, QString* error);
// Every basic-code brand and every brand the store follows, marked when followed, by code.
bool LoadPeerChoices(db::Session& session, const QString& store, QList<PeerChoice>* choices, QString* error);

// How a save ended.
enum class SaveOutcome
{
    Done,
    Refused, // input the save does not take; nothing was written
    Failed   // a database error; rolled back
};

// The store's writes of peer-brand data. Each save is one transaction that
// first takes the store's row lock, so two counters saving at once run one
// after the other: the later save replaces the earlier one whole. A failed
// save rolls back, connects again and says " 저장이 취소 되었습니다.....".
class PeerSalesStore
{
public:
    PeerSalesStore(db::Session& session, db::Messages& messages, const QString& store);

    // Replaces the store's amounts of the date.
    SaveOutcome saveDate(const QString& date, const QList<PeerAmount>& amounts);
    // Replaces the store's list of followed brands.
    SaveOutcome saveFollowed(const QList<PeerBrand>& brands);

    // The writes of saveDate inside a transaction the caller holds (the lock
    // included); false on a database error, with its text.
    bool replaceDate(const QString& date, const QList<PeerAmount>& amounts, QString* error);

private:
    bool lockStore(QString* error);
    SaveOutcome fail();

    db::Session& m_session;
    db::Messages& m_messages;
    QString m_store;
};

// The message of a save that stopped on a database error.
inline const QString kSaveCancelled = QStringLiteral(" 저장이 취소 되었습니다.....");
inline const QString kSaveDone = QStringLiteral(" 저장이 완료 되었습니다.....");

} // namespace pos::peers
