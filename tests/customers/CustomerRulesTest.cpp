// Customer rules that need no database: codes, input checks, the masked
// resident number and the operator INI.
#include "app/CustomerAccess.h"
#include "customers/CustomerRegistry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pos::customers;
using pos::app::ReadOperatorId;

namespace {

// Works on the highest serial alone, with no database: nullopt stands for a store without
// customers and starts at 0001. An empty result is the only sign that the serials ran out, so a
// caller must test for it before using the code.
TEST(CustomerCode, FollowsTheHighestSerialOfTheStore)
{
    EXPECT_EQ(NextCustomerCode(QStringLiteral("A1001"), std::nullopt), QStringLiteral("A1001-0001"));
    EXPECT_EQ(NextCustomerCode(QStringLiteral("A1001"), 9), QStringLiteral("A1001-0010"));
    EXPECT_EQ(NextCustomerCode(QStringLiteral("A1001"), 9998), QStringLiteral("A1001-9999"));
    EXPECT_TRUE(NextCustomerCode(QStringLiteral("A1001"), 9999).isEmpty()) << "no serial past 9999";
}

TEST(ResidentNumber, ShowsOnlyTheFirstSevenDigits)
{
    // Thirteen digits split as 850312, a hyphen, the seventh digit 1, then six stars for the rest.
    EXPECT_EQ(MaskResidentNumber(QStringLiteral("8503121234567")), QStringLiteral("850312-1******"));
    EXPECT_EQ(MaskResidentNumber(QString()), QString());
    // Six digits hold nothing past the seventh, so they come back as they are, without hyphen or
    // stars.
    EXPECT_EQ(MaskResidentNumber(QStringLiteral("850312")), QStringLiteral("850312"));
}

TEST(OperatorId, ComesFromTheUserInfoSection)
{
    QTemporaryDir dir;
    // Only a path so far: the file does not exist until f is opened for writing, which is what the
    // first check needs.
    const QString path = dir.filePath(QStringLiteral("PASSWORDMST.INI"));
    EXPECT_EQ(ReadOperatorId(path), QString()) << "missing file";
    EXPECT_EQ(ReadOperatorId(QString()), QString()) << "no file configured";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The wrong USERID comes first, so a reader that ignored the sections would return WRONG.
    f.write("[OTHER]\nUSERID=WRONG\n[USERINFOR]\nUSERID=S0042\n");
    // Writes out the buffered text; before this the reader could still find an empty file.
    f.close();
    EXPECT_EQ(ReadOperatorId(path), QStringLiteral("S0042"));
}

// Input checks: each case breaks one thing of an otherwise good customer.
struct InputCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*breakIt)(CustomerRecord&);
    const char* column;  // the box that gets the focus
    const char* message; // the beginning of the message
};

// Has to pass every check as it stands. CheckCustomerInput returns a single problem, so a second
// fault in here could hide the one a case plants.
CustomerRecord goodCustomer()
{
    CustomerRecord c;
    c.code = QStringLiteral("A1001-0001");
    c.name = QStringLiteral("김민준");
    c.sex = QStringLiteral("0");
    c.joinDate = QStringLiteral("20261215");
    c.residentNumber = QStringLiteral("8503121234567");
    return c;
}

class CustomerInput : public ::testing::TestWithParam<InputCase>
{
};

TEST_P(CustomerInput, StopsWithAClearMessage)
{
    CustomerRecord c = goodCustomer();
    GetParam().breakIt(c);
    const std::optional<CustomerInputProblem> problem = CheckCustomerInput(c);
    // Asserted because the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->column, QString::fromUtf8(GetParam().column));
    EXPECT_TRUE(problem->message.startsWith(QString::fromUtf8(GetParam().message)))
        << problem->message.toStdString();
}

// NoCode uses two blanks, so blanks count as empty. NameOf21 repeats one Hangul syllable, so the
// limit of 20 counts characters and not bytes. 19850230 has the right length but is no calendar
// date, while 202612 is too short to be one.
const InputCase kInputCases[] = {
    {"NoCode", [](CustomerRecord& c) { c.code = QStringLiteral("  "); }, "고객코드",
     "고객코드를 입력하십시요!"},
    {"NoName", [](CustomerRecord& c) { c.name.clear(); }, "성명", "[성명]를 입력하십시요!"},
    {"NoSex", [](CustomerRecord& c) { c.sex.clear(); }, "성별", "[성별]를 입력하십시요!"},
    {"NameOf21", [](CustomerRecord& c) { c.name = QString(21, QChar(0xAE40)); }, "성명",
     "[성명] 20자 이내로"},
    {"RemarkOf71", [](CustomerRecord& c) { c.remark = QString(71, QLatin1Char('x')); }, "비고",
     "[비고] 70자 이내로"},
    {"February30", [](CustomerRecord& c) { c.birthDate = QStringLiteral("19850230"); }, "생년월일",
     "[생년월일] 잘못된 날짜입니다"},
    {"ShortJoinDate", [](CustomerRecord& c) { c.joinDate = QStringLiteral("202612"); }, "가입일자",
     "[가입일자] 잘못된 날짜입니다"},
    {"ResidentOf12", [](CustomerRecord& c) { c.residentNumber = QStringLiteral("850312123456"); },
     "주민등록번호", "[주민번호] 13자리"},
    // The old box took any twelve digits; only Korean forms are stored now.
    {"MobileOfNineDigits", [](CustomerRecord& c) { c.mobilePhone = QStringLiteral("010234567"); },
     "이동전화번호", "[이동전화번호] 전화번호를 확인"},
    {"SeoulOfEleven", [](CustomerRecord& c) { c.homePhone = QStringLiteral("02123456789"); }, "자택전화번호",
     "[자택전화번호] 전화번호를 확인"},
    {"NoAreaCode", [](CustomerRecord& c) { c.workPhone = QStringLiteral("1234567"); }, "직장전화번호",
     "[직장전화번호] 전화번호를 확인"},
    {"PostcodeOfFour", [](CustomerRecord& c) { c.homePostcode = QStringLiteral("0453"); }, "자택우편번호",
     "[자택주소] 우편번호는 5자리"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CustomerInput, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST(CustomerInputOk, ExactLimitsAndEmptyOptionalBoxesPass)
{
    CustomerRecord c = goodCustomer();
    // Exactly at the limit; the 21 characters of NameOf21 are the first length refused.
    c.name = QString(20, QChar(0xAE40));
    c.residentNumber.clear();
    c.joinDate.clear();
    // 2024 is a leap year, so 29 February is a real date here, unlike the 30th above.
    c.weddingDate = QStringLiteral("20240229");
    c.mobilePhone = QStringLiteral("01023456789");
    // 02 with seven more digits passes, while 02 with nine more fails in SeoulOfEleven.
    c.homePhone = QStringLiteral("021234567");
    // Eight digits without an area code pass, though the seven digits of NoAreaCode do not.
    c.workPhone = QStringLiteral("15881234");
    // The leading zero counts as one of the five digits, so postcodes must stay text.
    c.homePostcode = QStringLiteral("04530");
    c.workPostcode = QStringLiteral("135090"); // stored before 2015
    EXPECT_FALSE(CheckCustomerInput(c).has_value());
}

} // namespace
