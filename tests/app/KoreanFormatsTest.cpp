// Korean telephone numbers and postcodes: shown, masked and typed in the
// forms Koreans write them in, stored as their digits.
#include "app/KoreanFormats.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace pos::app;

namespace {

struct PhoneCase
{
    const char* digits;
    const char* shown;  // FormatPhoneNumber
    const char* masked; // MaskPhoneNumber
    bool whole;         // IsKoreanPhoneNumber
};

class PhoneForms : public ::testing::TestWithParam<PhoneCase>
{
};

TEST_P(PhoneForms, ShowMaskAndCheck)
{
    const PhoneCase& c = GetParam();
    const QString digits = QString::fromLatin1(c.digits);
    EXPECT_EQ(FormatPhoneNumber(digits), QString::fromLatin1(c.shown)) << c.digits;
    EXPECT_EQ(MaskPhoneNumber(digits), QString::fromLatin1(c.masked)) << c.digits;
    EXPECT_EQ(IsKoreanPhoneNumber(digits), c.whole) << c.digits;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneForms,
    ::testing::Values(PhoneCase{"01023456789", "010-2345-6789", "010-****-6789", true}, // mobile 3-4-4
                      PhoneCase{"0112345678", "011-234-5678", "011-***-5678", true},    // older mobile 3-3-4
                      PhoneCase{"021234567", "02-123-4567", "02-***-4567", true},       // Seoul 2-3-4
                      PhoneCase{"0212345678", "02-1234-5678", "02-****-5678", true},    // Seoul 2-4-4
                      PhoneCase{"0311234567", "031-123-4567", "031-***-4567", true},    // other area 3-3-4
                      PhoneCase{"03112345678", "031-1234-5678", "031-****-5678", true}, // other area 3-4-4
                      PhoneCase{"07012345678", "070-1234-5678", "070-****-5678", true},
                      PhoneCase{"15881234", "1588-1234", "1588-1234", true}, // nationwide: a business's
                      // Beginnings are grouped as they will be; they are no whole number.
                      PhoneCase{"02123", "02-123", "*2123", false},
                      PhoneCase{"0102345", "010-234-5", "***2345", false},
                      // Too long, or no Korean form at all: left as they are.
                      PhoneCase{"021234567890", "021234567890", "********7890", false},
                      PhoneCase{"1234567", "1234567", "***4567", false},
                      PhoneCase{"0012345678", "001-234-5678", "******5678", false}));

TEST(Postcode, FiveDigitsAsTheyAreAndSixInTheOldForm)
{
    EXPECT_EQ(FormatPostcode(QStringLiteral("04530")), QStringLiteral("04530"));
    EXPECT_EQ(FormatPostcode(QStringLiteral("135090")), QStringLiteral("135-090"));
    EXPECT_EQ(FormatPostcode(QString()), QString());
}

// Typed key by key, the box groups the digits; a pasted hyphenated number
// and the old 4-4-4 mask's leftovers come out the same.
TEST(PhoneBox, GroupsTheDigitsAsTheyAreTyped)
{
    PhoneEdit box;
    box.show();
    QTest::keyClicks(&box, QStringLiteral("01023456789"));
    EXPECT_EQ(box.text(), QStringLiteral("010-2345-6789"));
    EXPECT_EQ(box.value(), QStringLiteral("01023456789"));
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("021234567"));
    EXPECT_EQ(box.text(), QStringLiteral("02-123-4567"));
    QTest::keyClick(&box, Qt::Key_8);
    EXPECT_EQ(box.text(), QStringLiteral("02-1234-5678")) << "the tenth digit makes it 2-4-4";
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("02-123-4567"));
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("0102-3456-789"));
    EXPECT_EQ(box.text(), QStringLiteral("010-2345-6789"));
    box.setValue(QStringLiteral("15881234"));
    EXPECT_EQ(box.text(), QStringLiteral("1588-1234"));
    // Letters never get in.
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("02a1"));
    EXPECT_EQ(box.value(), QStringLiteral("021"));
}

TEST(PostcodeBox, TakesFiveDigitsAndKeepsAStoredSix)
{
    PostcodeEdit box;
    box.show();
    QTest::keyClicks(&box, QStringLiteral("045301"));
    EXPECT_EQ(box.value(), QStringLiteral("04530")) << "a sixth digit is not taken";
    box.setValue(QStringLiteral("135090"));
    EXPECT_EQ(box.text(), QStringLiteral("135-090"));
    EXPECT_EQ(box.value(), QStringLiteral("135090"));
}

} // namespace
