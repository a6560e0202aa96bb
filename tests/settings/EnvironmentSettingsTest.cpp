// The store settings and the password change without the screen.
#include "SettingsFixture.h"

#include "settings/EnvironmentSettings.h"

using namespace pos::app;
using namespace pos::settings;

namespace {

// The fixture builds the class under test on the fixture's own session and message recorder, so a
// test can compare three things: the returned Result, the message shown and the rows left in the
// table. The tests put their rows in directly and read them back with SQL, which keeps the checks
// independent of load() and save().
class EnvironmentSettingsTest : public SettingsTest
{
protected:
    // Built on the first call and reused for the rest of the test, so rows inserted before that
    // call are already there when the object starts.
    EnvironmentSettings& settings()
    {
        if (!m_settings)
            m_settings = std::make_unique<EnvironmentSettings>(session(), messages());
        return *m_settings;
    }
    // A failed load is recorded with EXPECT and the test goes on with whatever was read. A store
    // without rows is no failure: the map is then simply empty.
    SettingValues loaded()
    {
        SettingValues v;
        EXPECT_TRUE(settings().load(QStringLiteral("A1001"), &v));
        return v;
    }
    std::unique_ptr<EnvironmentSettings> m_settings;
};

TEST_F(EnvironmentSettingsTest, SaveRewritesTheElevenRowsAndKeepsTheOthers)
{
    addSettings(QStringLiteral("A1001"), HashPassword(QStringLiteral("1111")));
    // The second store has rows with the same codes, so a save that forgot the store in its
    // condition would show up in the counts below.
    addSettings(QStringLiteral("A1002"), QStringLiteral("2222"));
    SettingValues v = loaded();
    // The password row travels through the map like the other values. Handing it back untouched
    // must store the same text again, not a hash of the hash.
    const QString hash = v.value(QStringLiteral("PS"));
    v[QStringLiteral("02")] = QStringLiteral("롯데 본점 2층");
    v[QStringLiteral("07")] = QStringLiteral("0208");
    v[QStringLiteral("10")] = QStringLiteral("0");
    ASSERT_EQ(settings().save(QStringLiteral("A1001"), v), EnvironmentSettings::Result::Saved);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 완료 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("저장완료"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("info"));

    EXPECT_EQ(setting(QStringLiteral("02")), QStringLiteral("롯데 본점 2층"));
    EXPECT_EQ(setting(QStringLiteral("07")), QStringLiteral("0208"));
    EXPECT_EQ(setting(QStringLiteral("10")), QStringLiteral("0"));
    EXPECT_EQ(storedPassword(), hash);                             // the stored hash, unchanged
    EXPECT_EQ(setting(QStringLiteral("11")), QStringLiteral("1")); // head office's row stays
    // Twelve is the eleven rows of the save plus row 11. Clearing the whole store first would
    // leave 11 rows, and inserting without removing the old ones would give 23.
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001'")), 12);
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1002'")), 12);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 설정명 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = 'PS'")),
              QStringLiteral("PASSWORD"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 설정명 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = '08'")),
              QStringLiteral("제품코드2"));
}

TEST_F(EnvironmentSettingsTest, AStoreWithoutRowsGetsAllEleven)
{
    SettingValues v = loaded();
    EXPECT_TRUE(v.isEmpty());
    // Just two of the codes get a value here, yet eleven rows are expected: a code missing from
    // the map still gets its row.
    v[QStringLiteral("01")] = QStringLiteral("A1001");
    v[QStringLiteral("10")] = QStringLiteral("0");
    ASSERT_EQ(settings().save(QStringLiteral("A1001"), v), EnvironmentSettings::Result::Saved);
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001'")), 11);
    // Row 11 belongs to head office, so a save does not create it either.
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001' AND 구분 = '11'")), 0);
    EXPECT_EQ(setting(QStringLiteral("01")), QStringLiteral("A1001"));
}

TEST_F(EnvironmentSettingsTest, ALayoutTheSalesScreenCannotReadIsRefused)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    // The values fail in different ways: "108" has three characters, "01A8" has a letter among the
    // digits, and "1 08" has the right length but a blank inside. A valid value is four digits,
    // such as "0208" in the first test.
    for (const char* bad : {"108", "01A8", "1 08"}) {
        // Cleared so that last() can only be the message of this round.
        messages().clear();
        // Read again from the table in each round, so one bad value does not carry over into the
        // next.
        SettingValues v = loaded();
        v[QStringLiteral("07")] = QString::fromLatin1(bad);
        EXPECT_EQ(settings().save(QStringLiteral("A1001"), v), EnvironmentSettings::Result::Refused) << bad;
        EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
        EXPECT_EQ(setting(QStringLiteral("07")), QStringLiteral("0108"));
    }
}

TEST_F(EnvironmentSettingsTest, AFailedSaveKeepsEveryOldRow)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    addSettings(QStringLiteral("A1002"), QStringLiteral("2222"));
    // The labels are made unique, so A1001's new rows collide with A1002's.
    execSql(QStringLiteral("DELETE FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 <> '11'"));
    // The delete has to come first, because a unique index cannot be created over labels that
    // already occur twice.
    execSql(QStringLiteral("CREATE UNIQUE INDEX ix_test_label ON 환경설정 (설정명)"));
    // The label 'x' fits the new index, so this row goes in. It is the old row that has to survive
    // the failed save.
    execSql(QStringLiteral(
        "INSERT INTO 환경설정 (매장코드, 구분, 설정값1, 설정명) VALUES ('A1001', '02', '옛 이름', 'x')"));
    SettingValues v = loaded();
    v[QStringLiteral("02")] = QStringLiteral("새 이름");
    EXPECT_EQ(settings().save(QStringLiteral("A1001"), v), EnvironmentSettings::Result::Failed);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    // The caption speaks of the network, but a statement refused by the database must not cost the
    // session its connection.
    EXPECT_TRUE(session().isConnected());
    EXPECT_EQ(setting(QStringLiteral("02")), QStringLiteral("옛 이름"));
    EXPECT_EQ(setting(QStringLiteral("11")), QStringLiteral("1"));
    // The two rows are '02' with its old value and '11'. Any other count would mean that part of
    // the save had stayed.
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001'")), 2);
}

struct CheckCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool hashed;       // the stored value is a hash (else head office's clear text)
    const char* typed; // what the clerk typed
    bool matches;
};

class PasswordCheck : public EnvironmentSettingsTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(PasswordCheck, ComparesWithTheStoredValue)
{
    const QString password = QStringLiteral("AB12");
    addSettings(QStringLiteral("A1001"), GetParam().hashed ? HashPassword(password) : password);
    // Starts as true, so the check below proves that checkPassword() sets it to false itself. A
    // wrong password is an answer, not an error.
    bool error = true;
    EXPECT_EQ(
        settings().checkPassword(QStringLiteral("A1001"), QString::fromLatin1(GetParam().typed), &error),
        GetParam().matches);
    EXPECT_FALSE(error);
    // The comparison shows no message of its own, not even for a wrong password.
    EXPECT_TRUE(messages().empty());
}

// The clear text cases show that the comparison does not fold case: "ab12" is not "AB12". The last
// case types text that looks like a hash, which must be treated as a wrong password and not as a
// stored value.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordCheck,
                         ::testing::Values(CheckCase{"ClearRight", false, "AB12", true},
                                           CheckCase{"ClearWrong", false, "AB13", false},
                                           CheckCase{"ClearSmallLetters", false, "ab12", false},
                                           CheckCase{"HashRight", true, "AB12", true},
                                           CheckCase{"HashWrong", true, "AB13", false},
                                           CheckCase{"HashEmpty", true, "", false},
                                           CheckCase{"HashItselfTyped", true, "$argon2id$", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnvironmentSettingsTest, AStoreWithoutPasswordRowNeverMatches)
{
    // Typing nothing must not match a password that is not there, as it would if the missing row
    // were read as an empty password.
    EXPECT_FALSE(settings().checkPassword(QStringLiteral("A1001"), QString()));
    EXPECT_FALSE(settings().checkPassword(QStringLiteral("A1001"), QStringLiteral("1111")));
}

TEST_F(EnvironmentSettingsTest, TheChangeStoresAHashOfTheNewPasswordOnly)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    addSettings(QStringLiteral("A1002"), QStringLiteral("2222"));
    QString stored;
    // The stored text comes back through the last argument, and the next check compares it with
    // the row itself.
    ASSERT_TRUE(settings().changePassword(QStringLiteral("A1001"), QStringLiteral("NEW7"), &stored));
    EXPECT_EQ(storedPassword(), stored);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("NEW7")));
    EXPECT_TRUE(passwordIs(QStringLiteral("NEW7")));
    EXPECT_FALSE(passwordIs(QStringLiteral("1111")));
    EXPECT_TRUE(settings().checkPassword(QStringLiteral("A1001"), QStringLiteral("NEW7")));
    // The other store keeps its clear text password: the change neither reaches it nor hashes it
    // in passing.
    EXPECT_EQ(setting(QStringLiteral("PS"), QStringLiteral("A1002")), QStringLiteral("2222"));
}

} // namespace
