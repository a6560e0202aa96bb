// The store settings and the password change without the screen.
#include "SettingsFixture.h"

#include "settings/EnvironmentSettings.h"

using namespace pos::app;
using namespace pos::settings;

namespace {

// Gives the tests one EnvironmentSettings built on the session and message recorder of
// SettingsTest. A test seeds rows for one or two stores, takes the value map from loaded(), edits
// it and saves it, then compares the table and the last message. A1001 is the store acted on;
// A1002, where present, shows that other stores' rows are left alone.
class EnvironmentSettingsTest : public SettingsTest
{
protected:
    EnvironmentSettings& settings()
    {
        // Built on first use, so session() is not asked for before a test runs; later calls in the
        // same test get the same object.
        if (!m_settings)
            m_settings = std::make_unique<EnvironmentSettings>(session(), messages());
        return *m_settings;
    }
    SettingValues loaded()
    {
        SettingValues v;
        // EXPECT rather than ASSERT: GoogleTest's fatal checks cannot be used in a function that
        // returns a value. After a failed load the test goes on with whatever v holds.
        EXPECT_TRUE(settings().load(QStringLiteral("A1001"), &v));
        return v;
    }
    std::unique_ptr<EnvironmentSettings> m_settings;
};

TEST_F(EnvironmentSettingsTest, SaveRewritesTheTenRowsAndKeepsTheOthers)
{
    addSettings(QStringLiteral("A1001"), HashPassword(QStringLiteral("1111")));
    addSettings(QStringLiteral("A1002"), QStringLiteral("2222"));
    SettingValues v = loaded();
    // Taken from the loaded map, so the comparison after the save also fails if load() did not
    // deliver the PS row.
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
    // The ten saved settings plus '11' and 'PS' make twelve. Rows added without replacing the old
    // ones would raise the count.
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001'")), 12);
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1002'")), 12);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 설정명 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = 'PS'")),
              QStringLiteral("PASSWORD"));
    // The map carries a value per code and no labels, so the label has to come through the save
    // without the caller's help.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 설정명 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = '08'")),
              QStringLiteral("제품코드2"));
}

TEST_F(EnvironmentSettingsTest, AStoreWithoutRowsGetsTheTenSettingsButNoPassword)
{
    // A store without rows is not a load error: load() succeeds and the map stays empty.
    SettingValues v = loaded();
    EXPECT_TRUE(v.isEmpty());
    v[QStringLiteral("01")] = QStringLiteral("A1001");
    v[QStringLiteral("10")] = QStringLiteral("0");
    v[QStringLiteral("PS")] = QStringLiteral("1111"); // ignored: only the password change writes it
    ASSERT_EQ(settings().save(QStringLiteral("A1001"), v), EnvironmentSettings::Result::Saved);
    // Only '01' and '10' of the ten codes were put in the map, yet ten rows are expected, so
    // save() also writes a row for a code the map lacks.
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001'")), 10);
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001' AND 구분 IN ('11', 'PS')")), 0);
    EXPECT_EQ(setting(QStringLiteral("01")), QStringLiteral("A1001"));
}

TEST_F(EnvironmentSettingsTest, SaveLeavesAPasswordChangedMeanwhile)
{
    addSettings(QStringLiteral("A1001"), HashPassword(QStringLiteral("1111")));
    SettingValues v = loaded();
    v[QStringLiteral("02")] = QStringLiteral("롯데 본점 2층");

    // Another counter of the store changes the password after this one loaded.
    std::unique_ptr<pos::db::Session> other = openSecondSession();
    // The change runs on a second session through its own object, so v still carries the hash of
    // 1111 when the first session saves.
    ASSERT_EQ(EnvironmentSettings(*other, messages())
                  .changePassword(QStringLiteral("A1001"), QStringLiteral("2222")),
              EnvironmentSettings::Result::Saved);
    // Were the PS entry of v written back, 1111 would match again and 2222 would not.
    ASSERT_EQ(settings().save(QStringLiteral("A1001"), v), EnvironmentSettings::Result::Saved);
    EXPECT_TRUE(passwordIs(QStringLiteral("2222")));
    EXPECT_FALSE(passwordIs(QStringLiteral("1111")));
    EXPECT_EQ(setting(QStringLiteral("02")), QStringLiteral("롯데 본점 2층"));

    // Head office sets a password in the clear; a save with the old screen keeps it.
    execSql(QStringLiteral("UPDATE 환경설정 SET 설정값1 = 'HQ01' WHERE 매장코드 = 'A1001' AND 구분 = 'PS'"));
    // The same stale map again, now against a clear-text value: HQ01 must stay exactly as stored,
    // neither replaced by the old hash nor hashed itself.
    ASSERT_EQ(settings().save(QStringLiteral("A1001"), v), EnvironmentSettings::Result::Saved);
    EXPECT_EQ(storedPassword(), QStringLiteral("HQ01"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 설정명 FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = 'PS'")),
              QStringLiteral("PASSWORD"));
}

TEST_F(EnvironmentSettingsTest, ALayoutTheSalesScreenCannotReadIsRefused)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    // Three ways to miss the four digits of a value such as 0108: one character short, a letter
    // among the digits, and a blank in a text of the right length.
    for (const char* bad : {"108", "01A8", "1 08"}) {
        // Without this, last() could still return the warning of the previous round.
        messages().clear();
        SettingValues v = loaded();
        v[QStringLiteral("07")] = QString::fromLatin1(bad);
        EXPECT_EQ(settings().save(QStringLiteral("A1001"), v), EnvironmentSettings::Result::Refused) << bad;
        EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
        // 0108 is the seeded value, so a refusal must come before any row is written. It also lets
        // the next round load a good map again.
        EXPECT_EQ(setting(QStringLiteral("07")), QStringLiteral("0108"));
    }
}

TEST_F(EnvironmentSettingsTest, AFailedSaveKeepsEveryOldRow)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    addSettings(QStringLiteral("A1002"), QStringLiteral("2222"));
    // The labels are made unique, so A1001's new rows collide with A1002's.
    execSql(QStringLiteral("DELETE FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 <> '11'"));
    // Has to follow the delete: a unique index cannot be created while two rows hold the same
    // label.
    execSql(QStringLiteral("CREATE UNIQUE INDEX ix_test_label ON 환경설정 (설정명)"));
    // Gives the store an old row to lose. Its label 'x' collides with nothing, so only the rows
    // written by save() can break the index.
    execSql(QStringLiteral(
        "INSERT INTO 환경설정 (매장코드, 구분, 설정값1, 설정명) VALUES ('A1001', '02', '옛 이름', 'x')"));
    SettingValues v = loaded();
    v[QStringLiteral("02")] = QStringLiteral("새 이름");
    // Failed, not Refused: the input is fine and it is the database that rejects the rows, so
    // everything save() did before that point must be undone.
    EXPECT_EQ(settings().save(QStringLiteral("A1001"), v), EnvironmentSettings::Result::Failed);
    EXPECT_EQ(messages().last().text, QStringLiteral(" 저장이 취소 되었습니다....."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("Net Work Error"));
    EXPECT_EQ(messages().last().kind, QStringLiteral("error"));
    // A rejected statement is not a lost connection; the session must remain open.
    EXPECT_TRUE(session().isConnected());
    EXPECT_EQ(setting(QStringLiteral("02")), QStringLiteral("옛 이름"));
    EXPECT_EQ(setting(QStringLiteral("11")), QStringLiteral("1"));
    // The row '02' inserted above and the '11' spared by the delete.
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 매장코드 = 'A1001'")), 2);
}

// One comparison for PasswordCheck. The stored password is AB12 in every case; only its form and
// the typed text vary.
struct CheckCase
{
    const char* name;
    bool hashed;       // the stored value is a hash (else head office's clear text)
    const char* typed; // what the clerk typed
    bool matches;
};

// Uses WithParamInterface because the fixture already derives from the GoogleTest base class,
// which TestWithParam would bring in a second time.
class PasswordCheck : public EnvironmentSettingsTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(PasswordCheck, ComparesWithTheStoredValue)
{
    const QString password = QStringLiteral("AB12");
    addSettings(QStringLiteral("A1001"), GetParam().hashed ? HashPassword(password) : password);
    // Starts as true, so the check below proves that checkPassword() cleared it. A wrong password
    // is an ordinary answer, not an error.
    bool error = true;
    EXPECT_EQ(
        settings().checkPassword(QStringLiteral("A1001"), QString::fromLatin1(GetParam().typed), &error),
        GetParam().matches);
    EXPECT_FALSE(error);
    EXPECT_TRUE(messages().empty());
}

// Clear text is compared with regard to case, so ab12 fails against AB12. HashItselfTyped enters
// the opening of an Argon2id string, which must not match merely because the stored text begins
// that way. The names become part of the test names, where GoogleTest allows no blanks.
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
    // The null string matters here: a missing row read as an empty password would equal it.
    EXPECT_FALSE(settings().checkPassword(QStringLiteral("A1001"), QString()));
    EXPECT_FALSE(settings().checkPassword(QStringLiteral("A1001"), QStringLiteral("1111")));
}

TEST_F(EnvironmentSettingsTest, TheChangeStoresAHashOfTheNewPasswordOnly)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    addSettings(QStringLiteral("A1002"), QStringLiteral("2222"));
    ASSERT_EQ(settings().changePassword(QStringLiteral("A1001"), QStringLiteral("NEW7")),
              EnvironmentSettings::Result::Saved);
    // Unlike save(), a successful password change shows no message of its own.
    EXPECT_TRUE(messages().empty());
    const QString stored = storedPassword();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("NEW7")));
    EXPECT_TRUE(passwordIs(QStringLiteral("NEW7")));
    EXPECT_FALSE(passwordIs(QStringLiteral("1111")));
    EXPECT_TRUE(settings().checkPassword(QStringLiteral("A1001"), QStringLiteral("NEW7")));
    EXPECT_EQ(setting(QStringLiteral("PS"), QStringLiteral("A1002")), QStringLiteral("2222"));
}

// The password is a QString, not a char pointer, so that cases can be built by repeating one
// character, Hangul included.
struct NewPasswordCase
{
    const char* name;
    QString password;
    EnvironmentSettings::Result result;
    const char* message; // the warning shown, or nothing
};

class NewPassword : public EnvironmentSettingsTest, public ::testing::WithParamInterface<NewPasswordCase>
{
};

TEST_P(NewPassword, IsStoredOnlyWhenTheSignOnBoxTakesIt)
{
    const NewPasswordCase& c = GetParam();
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    EXPECT_EQ(settings().changePassword(QStringLiteral("A1001"), c.password), c.result);
    if (c.result == EnvironmentSettings::Result::Saved) {
        EXPECT_TRUE(messages().empty());
        EXPECT_TRUE(passwordIs(c.password));
    } else {
        // Comparing the whole list also proves that exactly one warning was shown.
        EXPECT_EQ(messages().texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(messages().last().caption, QStringLiteral("입력오류"));
        EXPECT_EQ(storedPassword(), QStringLiteral("1111"));
    }
}

// The limit counts characters, not bytes: twenty Hangul syllables take 60 bytes in UTF-8 and are
// still saved, while 21 letters are refused. Three blanks get the same warning as an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewPassword,
    ::testing::Values(
        NewPasswordCase{"Twenty", QString(20, QLatin1Char('A')), EnvironmentSettings::Result::Saved, ""},
        NewPasswordCase{"TwentyHangul", QString(20, QChar(0xAC00)), EnvironmentSettings::Result::Saved, ""},
        NewPasswordCase{"TwentyOne", QString(21, QLatin1Char('A')), EnvironmentSettings::Result::Refused,
                        "비밀번호는 20자 이내로 입력하세요"},
        NewPasswordCase{"Forty", QString(40, QLatin1Char('9')), EnvironmentSettings::Result::Refused,
                        "비밀번호는 20자 이내로 입력하세요"},
        NewPasswordCase{"Empty", QString(), EnvironmentSettings::Result::Refused, "새 비밀번호를 입력하세요"},
        NewPasswordCase{"Blanks", QStringLiteral("   "), EnvironmentSettings::Result::Refused,
                        "새 비밀번호를 입력하세요"}),
    [](const ::testing::TestParamInfo<NewPasswordCase>& info) { return std::string(info.param.name); });

TEST_F(EnvironmentSettingsTest, AChangeWithoutAPasswordRowWritesNothingAndSaysSo)
{
    addSettings(QStringLiteral("A1001"), QStringLiteral("1111"));
    addSettings(QStringLiteral("A1002"), QStringLiteral("2222"));
    // Head office removed the store's password row.
    execSql(QStringLiteral("DELETE FROM 환경설정 WHERE 매장코드 = 'A1001' AND 구분 = 'PS'"));
    // The change only replaces an existing row. With none for the store it reports NotFound and
    // must not create one.
    EXPECT_EQ(settings().changePassword(QStringLiteral("A1001"), QStringLiteral("NEW7")),
              EnvironmentSettings::Result::NotFound);
    EXPECT_EQ(
        messages().texts(),
        QStringList{"이 매장의 비밀번호 자료가 없어 비밀번호를 변경하지 못했습니다. 본사에 문의하십시오."});
    EXPECT_EQ(messages().last().kind, QStringLiteral("warning"));
    // The one password row left is that of A1002.
    EXPECT_EQ(count(QStringLiteral("환경설정 WHERE 구분 = 'PS'")), 1);
    EXPECT_EQ(setting(QStringLiteral("PS"), QStringLiteral("A1002")), QStringLiteral("2222"));
    // The path that finds no row must not leave a transaction open on the session.
    EXPECT_FALSE(session().inTransaction());
}

} // namespace
