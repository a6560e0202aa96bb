#pragma once

#include <QLineEdit>
#include <QString>

namespace pos::app {

// Korean telephone numbers are stored as their digits and shown in the form
// their kind is written in: mobile 010-2345-6789 (3-4-4, older 011-234-5678
// 3-3-4), Seoul 02-123-4567 and 02-1234-5678 (2-3-4, 2-4-4), other areas and
// 070 031-123-4567 and 031-1234-5678 (3-3-4, 3-4-4), nationwide numbers
// 1588-1234 (4-4).

// The digits grouped as their kind is written; a beginning of a number is
// grouped as it will be ("02-123", "010-234-5"), a text that is no Korean
// number stays as it is.
QString FormatPhoneNumber(const QString& digits);
// Whether the digits are a whole Korean number of one of the forms above.
bool IsKoreanPhoneNumber(const QString& digits);
// The number as lists show it: the middle group as stars ("010-****-5678",
// "02-***-4567"); a nationwide number (a business's) as it is; anything else
// as stars but its last four digits.
QString MaskPhoneNumber(const QString& digits);

// Postcodes have five digits since 2015 ("04530"); a six-digit one of before
// is shown in its old form ("135-090"), never cut.
QString FormatPostcode(const QString& digits);

// The digits of a text, everything else dropped.
QString DigitsOf(const QString& text);

// A telephone box: takes digits (and hyphens) and groups them as they are
// typed; value() is the digits.
class PhoneEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PhoneEdit(QWidget* parent = nullptr);
    QString value() const { return DigitsOf(text()); }
    void setValue(const QString& digits);

private:
    void regroup();
};

// A postcode box: five digits, or a stored six-digit one as it is; value()
// is the digits.
class PostcodeEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PostcodeEdit(QWidget* parent = nullptr);
    QString value() const { return DigitsOf(text()); }
    void setValue(const QString& digits);
};

} // namespace pos::app
