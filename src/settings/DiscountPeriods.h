#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pos::db {
class Messages;
class Session;
} // namespace pos::db

namespace pos::settings {

// A store's discount period as stored in 할인정보.
struct DiscountPeriod
{
    QString start; // yyyymmdd, the period's key within the store
    QString end;   // yyyymmdd
    QString name;
    int rate = 0;           // percent
    QString commissionKind; // code of CommissionKinds()
    int commissionRate = 0; // percent
};

// A period as typed into the screen's boxes, before it is checked.
struct DiscountInput
{
    QString start;
    QString end;
    QString name;
    QString rate;
    QString commissionKind;
    QString commissionRate;
};

// The commission classes of the discount screen: "0:정상" .. "5:기타".
const QStringList& CommissionKinds();

// Reads a whole percent 0..100 ("15"); false for anything else.
bool ParsePercent(const QString& text, int* value);

// The discount periods of one store (할인정보).
class DiscountPeriods
{
public:
    DiscountPeriods(db::Session& session, db::Messages& messages);

    // Every period of the store, by start date. False on a database error (shown).
    bool list(const QString& store, QList<DiscountPeriod>* periods);
    // The period starting on `start`. False when there is none or on an error.
    bool find(const QString& store, const QString& start, DiscountPeriod* period);

    enum class Result
    {
        Done,
        Refused, // an input error was shown; nothing was written
        Failed   // the database refused; rolled back and reconnected
    };
    // Checks the input, then replaces the period with the same start date.
    Result registerPeriod(const QString& store, const DiscountInput& input);
    // Deletes the period starting on `start` (nothing when there is none).
    Result remove(const QString& store, const QString& start);

private:
    bool check(const DiscountInput& input, DiscountPeriod* period);
    void refuse(const QString& text);

    db::Session& m_session;
    db::Messages& m_messages;
};

} // namespace pos::settings
