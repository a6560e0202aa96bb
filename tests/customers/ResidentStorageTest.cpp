// Resident numbers as the database holds them: what a save writes with and
// without the key, and head office's one-time conversion of clear numbers.
#include "CustomerFixture.h"

#include "db/Session.h"
#include "db/Statement.h"

#include <QMap>

using namespace pos::db;
using namespace pos::customers;

namespace {

// Saves run under the store's own login, as the registration screen does.
class ResidentStorage : public CustomerTest
{
protected:
    static CustomerRecord customer(const QString& code, const QString& name, const QString& resident)
    {
        CustomerRecord c;
        c.code = code;
        c.name = name;
        c.sex = QStringLiteral("0");
        c.residentNumber = resident;
        return c;
    }
    // Drops the code the customer was finally stored under, so it suits tests where that code
    // cannot change; the test with two counters calls the registry directly to get it.
    CustomerRegistry::Outcome save(CustomerRegistry& registry, const CustomerRecord& c, bool isNew)
    {
        QString saved;
        return registry.save(c, isNew, QString(), &saved);
    }

    // Every customer's stored 주민등록번호 by code ("" for none).
    QMap<QString, QString> storedNumbers()
    {
        Statement st(session(), QStringLiteral("SELECT 고객코드, 주민등록번호 FROM 공통고객정보"));
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed query is
        // reported here and the map stays empty.
        EXPECT_TRUE(st.open()) << st.lastError().toStdString();
        QMap<QString, QString> out;
        for (bool more = st.first(); more; more = st.next())
            out.insert(st.text(0), st.text(1));
        return out;
    }

    const ResidentCipher m_cipher{residentKey()};
};

// A replace writes back what it was given: a stored encrypted value as it
// is, a number kept in clear from before encryption encrypted.
TEST_F(ResidentStorage, AReplaceKeepsAnEncryptedValueAndEncryptsAClearOne)
{
    // Sealed before the row goes in, because the code is part of what the text opens with: it must
    // be the code of the row that holds it.
    const QString stored = sealed(QStringLiteral("8503121234567"), QStringLiteral("A1001-0001"));
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"주민등록번호"}, {stored});
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("최유진"), QStringLiteral("A1001"),
                {"주민등록번호"}, {"8806302123456"});
    CustomerRegistry registry(session(), QStringLiteral("A1001"), &m_cipher);
    QList<CustomerListEntry> list;
    ASSERT_TRUE(registry.loadList(&list)) << registry.lastError().toStdString();
    ASSERT_EQ(list.size(), 2);
    // Each record goes back as the list delivered it, with one unrelated field changed, the way an
    // edit that never touches the number would.
    for (CustomerListEntry& e : list) {
        e.record.workplace = QStringLiteral("새 직장");
        ASSERT_EQ(save(registry, e.record, false), CustomerRegistry::Outcome::Done)
            << registry.lastError().toStdString();
    }
    // Compared as text, not opened: sealing the number again would also open correctly but would
    // differ here through its new nonce.
    EXPECT_EQ(storedResidentNumber(QStringLiteral("A1001-0001")), stored);
    EXPECT_EQ(openedResidentNumber(QStringLiteral("A1001-0002")), QStringLiteral("8806302123456"));
    EXPECT_EQ(column(QStringLiteral("A1001-0002"), QStringLiteral("직장명")), QStringLiteral("새 직장"));
}

// Without a key (none handed over, or one without a key) a clear number is
// never written: neither a typed one nor one kept from before encryption.
// Customers without a number, or with an encrypted one, still save.
TEST_F(ResidentStorage, WithoutAKeyNoClearNumberIsWritten)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("최유진"), QStringLiteral("A1001"),
                {"주민등록번호", "직장명"}, {"8806302123456", "옛 직장"});
    const QString stored = sealed(QStringLiteral("8503121234567"), QStringLiteral("A1001-0002"));
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"주민등록번호"}, {stored});
    const ResidentCipher noKey;
    // The cast gives both elements one pointer type, without which the list's element type could
    // not be deduced. Both forms of a missing key must behave alike, so the whole sequence runs
    // once for each.
    for (const ResidentCipher* cipher : {static_cast<const ResidentCipher*>(nullptr), &noKey}) {
        CustomerRegistry registry(session(), QStringLiteral("A1001"), cipher);
        CustomerRecord typed =
            customer(QStringLiteral("A1001-0003"), QStringLiteral("홍길동"), QStringLiteral("9007212345678"));
        EXPECT_EQ(save(registry, typed, true), CustomerRegistry::Outcome::Failed);
        EXPECT_EQ(registry.lastError(), kResidentKeyMissing);
        EXPECT_EQ(count(QStringLiteral("공통고객정보 WHERE 고객코드 = 'A1001-0003'")), 0);

        // The number equals the one already stored, so this save would add no new clear text, yet
        // it is refused as well.
        CustomerRecord old =
            customer(QStringLiteral("A1001-0001"), QStringLiteral("최유진"), QStringLiteral("8806302123456"));
        old.workplace = QStringLiteral("새 직장");
        EXPECT_EQ(save(registry, old, false), CustomerRegistry::Outcome::Failed);
        // The unrelated field shows that the save was refused as a whole, not carried out with the
        // number left out.
        EXPECT_EQ(column(QStringLiteral("A1001-0001"), QStringLiteral("직장명")), QStringLiteral("옛 직장"))
            << "the stored customer is left as it was";
        EXPECT_FALSE(session().inTransaction());

        // The same new customer without a number needs no encryption, so the missing key no longer
        // matters and the column is stored as NULL, not as an empty text.
        typed.residentNumber.clear();
        ASSERT_EQ(save(registry, typed, true), CustomerRegistry::Outcome::Done)
            << registry.lastError().toStdString();
        EXPECT_EQ(
            count(QStringLiteral("공통고객정보 WHERE 고객코드 = 'A1001-0003' AND 주민등록번호 IS NULL")), 1);
        // Frees the code for the second pass, which expects no row under it and then inserts it
        // again.
        ASSERT_EQ(registry.remove(QStringLiteral("A1001-0003")), CustomerRegistry::Outcome::Done);

        // An already encrypted value is written through unchanged, so no key is needed for it.
        CustomerRecord encrypted = customer(QStringLiteral("A1001-0002"), QStringLiteral("김민준"), stored);
        encrypted.workplace = QStringLiteral("새 직장");
        ASSERT_EQ(save(registry, encrypted, false), CustomerRegistry::Outcome::Done);
        EXPECT_EQ(storedResidentNumber(QStringLiteral("A1001-0002")), stored);
    }
}

// Two counters take one new code; the second customer is stored under the
// next serial, and its number opens for the code it was stored under.
TEST_F(ResidentStorage, ANumberIsSealedForTheCodeTheCustomerGets)
{
    std::unique_ptr<Session> other = openSecondSession();
    CustomerRegistry first(session(), QStringLiteral("A1001"), &m_cipher);
    CustomerRegistry second(*other, QStringLiteral("A1001"), &m_cipher);
    QString code1, code2;
    // Both codes are fetched before either customer is saved; only then do the two counters hold
    // the same one. Saving the first customer earlier would give the second counter the next
    // serial and the clash would not arise.
    ASSERT_EQ(first.nextCode(&code1), CustomerRegistry::Outcome::Done);
    ASSERT_EQ(second.nextCode(&code2), CustomerRegistry::Outcome::Done);
    ASSERT_EQ(code1, code2);
    QString saved1, saved2;
    ASSERT_EQ(first.save(customer(code1, QStringLiteral("첫째"), QStringLiteral("8503121234567")), true,
                         QString(), &saved1),
              CustomerRegistry::Outcome::Done);
    ASSERT_EQ(second.save(customer(code2, QStringLiteral("둘째"), QStringLiteral("9007212345678")), true,
                          QString(), &saved2),
              CustomerRegistry::Outcome::Done)
        << second.lastError().toStdString();
    // The second customer asked for the first one's code and was moved on to 0002. A number sealed
    // for the requested code would not open under this one, so sealing has to follow the final
    // choice of code.
    ASSERT_EQ(saved2, QStringLiteral("A1001-0002"));
    EXPECT_EQ(openedResidentNumber(saved1), QStringLiteral("8503121234567"));
    EXPECT_EQ(openedResidentNumber(saved2), QStringLiteral("9007212345678"));
}

// --- head office's conversion ------------------------------------------------------------

// The one-time conversion is head office's, over every store's customers.
class ResidentConversion : public ResidentStorage
{
protected:
    // The one-time conversion is head office's, over every store's customers.
    QString loginStore() const override { return QString(); }
};

TEST_F(ResidentConversion, TheConversionEncryptsEveryClearNumberOnce)
{
    addCustomer(QStringLiteral("A1001-0001"), QStringLiteral("김민준"), QStringLiteral("A1001"),
                {"주민등록번호"}, {"8503121234567"});
    addCustomer(QStringLiteral("A1001-0002"), QStringLiteral("최유진"), QStringLiteral("A1001"),
                {"주민등록번호"}, {"8806302123456"});
    const QString alreadySealed = sealed(QStringLiteral("7811051234567"), QStringLiteral("A1001-0003"));
    addCustomer(QStringLiteral("A1001-0003"), QStringLiteral("이지훈"), QStringLiteral("A1001"),
                {"주민등록번호"}, {alreadySealed});
    addCustomer(QStringLiteral("A1001-0004"), QStringLiteral("박지민"));
    addCustomer(QStringLiteral("A1002-0001"), QStringLiteral("정해준"), QStringLiteral("A1002"),
                {"주민등록번호"}, {"8209091234567"});
    const QMap<QString, QString> before = storedNumbers();

    int changed = -1;
    QString error;
    EXPECT_FALSE(EncryptResidentNumbers(session(), residentKey().left(16), &changed, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(storedNumbers(), before) << "a key of another size changes nothing";

    ASSERT_TRUE(EncryptResidentNumbers(session(), residentKey(), &changed, &error)) << error.toStdString();
    EXPECT_EQ(changed, 3);
    EXPECT_FALSE(session().inTransaction());
    EXPECT_EQ(openedResidentNumber(QStringLiteral("A1001-0001")), QStringLiteral("8503121234567"));
    EXPECT_EQ(openedResidentNumber(QStringLiteral("A1001-0002")), QStringLiteral("8806302123456"));
    EXPECT_EQ(openedResidentNumber(QStringLiteral("A1002-0001")), QStringLiteral("8209091234567"));
    EXPECT_EQ(storedResidentNumber(QStringLiteral("A1001-0003")), alreadySealed);
    EXPECT_EQ(storedResidentNumber(QStringLiteral("A1001-0004")), QString());

    const QMap<QString, QString> once = storedNumbers();
    ASSERT_TRUE(EncryptResidentNumbers(session(), residentKey(), &changed, &error)) << error.toStdString();
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(storedNumbers(), once) << "a second run changes nothing";
}

// One row the database refuses to take encrypted: the conversion is one
// transaction, so the rows before it are left in clear as well.
TEST_F(ResidentConversion, ARefusedRowLeavesEveryRowAsItWas)
{
    // On a secured server a view and a policy name the table: they go with it.
    execSql(QStringLiteral("DROP TABLE 공통고객정보%1")
                .arg(isPostgres() ? QStringLiteral(" CASCADE") : QString()));
    execSql(QStringLiteral(
        "CREATE TABLE 공통고객정보 (고객코드 VARCHAR(10) NOT NULL PRIMARY KEY, 성명 VARCHAR(20), "
        "주민등록번호 VARCHAR(100), 주거래처매장 VARCHAR(10), "
        "CHECK (고객코드 <> 'A1001-0002' OR 주민등록번호 NOT LIKE 'enc1:%'))"));
    for (const auto& [code, number] :
         std::initializer_list<std::pair<const char*, const char*>>{{"A1001-0001", "8503121234567"},
                                                                    {"A1001-0002", "8806302123456"},
                                                                    {"A1001-0003", "7811051234567"}})
        addCustomer(QString::fromLatin1(code), QStringLiteral("고객"), QStringLiteral("A1001"),
                    {"주민등록번호"}, {number});
    const QMap<QString, QString> before = storedNumbers();

    int changed = -1;
    QString error;
    EXPECT_FALSE(EncryptResidentNumbers(session(), residentKey(), &changed, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(session().inTransaction());
    EXPECT_EQ(storedNumbers(), before);
}

} // namespace
