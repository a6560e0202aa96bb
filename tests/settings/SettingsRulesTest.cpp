// Rules of the system screens that need no database.
#include "TestSettings.h"
#include "db/Settings.h"
#include "settings/DiscountPeriods.h"
#include "settings/EnvironmentSettings.h"
#include "settings/ProductInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pos::settings;

namespace {

// One row of the percent table. The value column counts only when ok is true, so the refused rows
// carry a 0 that is not checked.
struct PercentCase
{
    const char* name;
    const char* text;
    bool ok;
    int value;
};

class Percent : public ::testing::TestWithParam<PercentCase>
{
};

TEST_P(Percent, OnlyWholeNumbersFromZeroToAHundred)
{
    // Starts at -1, which no row expects, so a parse that reported success without writing a
    // result would fail even the Zero row.
    int value = -1;
    EXPECT_EQ(ParsePercent(QString::fromUtf8(GetParam().text), &value), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(value, GetParam().value);
    }
}

// Both ends of the range are accepted and blanks around the number are dropped, so " 30 " gives
// 30. The last row ends in the letter O, not a zero. The lambda turns each name into part of the
// test name, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Percent,
    ::testing::Values(PercentCase{"Zero", "0", true, 0}, PercentCase{"Fifteen", "15", true, 15},
                      PercentCase{"Hundred", "100", true, 100}, PercentCase{"Blanks", " 30 ", true, 30},
                      PercentCase{"AboveHundred", "101", false, 0}, PercentCase{"Negative", "-1", false, 0},
                      PercentCase{"Fraction", "1.5", false, 0}, PercentCase{"Empty", "", false, 0},
                      PercentCase{"Letters", "1O", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty setting is valid and means no layout is set. Unlike the percent, blanks are not trimmed
// here: " 0108" is refused although its digits are good.
TEST(LayoutSetting, FourDigitsOrNothing)
{
    EXPECT_TRUE(IsLayoutSetting(QString()));
    EXPECT_TRUE(IsLayoutSetting(QStringLiteral("0108")));
    EXPECT_FALSE(IsLayoutSetting(QStringLiteral("108")));
    EXPECT_FALSE(IsLayoutSetting(QStringLiteral("01A8")));
    EXPECT_FALSE(IsLayoutSetting(QStringLiteral(" 0108")));
}

TEST(ProductCode, DefaultLayoutCutsFourteenCharactersEightThreeThree)
{
    const pos::app::ProductCodeParts p =
        CutProductCode(QStringLiteral("MJ241001BLK100"), DefaultInquiryLayout());
    EXPECT_EQ(p.style, QStringLiteral("MJ241001"));
    EXPECT_EQ(p.colour, QStringLiteral("BLK"));
    EXPECT_EQ(p.size, QStringLiteral("100"));
    // A short code cuts short pieces; a piece that starts past the end is empty.
    const pos::app::ProductCodeParts q = CutProductCode(QStringLiteral("MJ241001BL"), DefaultInquiryLayout());
    // Ten characters leave two after the style of eight, so the colour is "BL". The size would
    // start at the twelfth character and comes back empty.
    EXPECT_EQ(q.colour, QStringLiteral("BL"));
    EXPECT_EQ(q.size, QString());
}

TEST(ProductCode, ColourIsPaddedToTheSessionColourLength)
{
    const ProductInfoRow row{QStringLiteral("MJ241001"), QStringLiteral("1"), QStringLiteral("100"), {}, {}};
    // The colour "1" is filled with blanks on the right to three characters, giving "1  " between
    // style and size. With a length of 0 nothing is added and the parts simply join.
    EXPECT_EQ(ComposeProductCode(row, 3), QStringLiteral("MJ2410011  100"));
    EXPECT_EQ(ComposeProductCode(row, 0), QStringLiteral("MJ2410011100"));
}

TEST(MenuSetting, ShowHiddenIsReadFromTheIniFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pos.ini"));
    const auto load = [&](const QByteArray& text) { return LoadSettingsFromIni(path, text).showHiddenMenu; };
    // Without a [menu] section the hidden menu stays off.
    EXPECT_FALSE(load("[database]\n"));
    EXPECT_TRUE(load("[menu]\nshow_hidden = true\n"));
    EXPECT_FALSE(load("[menu]\nshow_hidden = false\n"));
}

} // namespace
