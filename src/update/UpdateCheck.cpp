/*
 * Derives the file names of a release from the program's path, keeps the installed state in the
 * INI file beside the program, and decides from two FTP listings whether the server holds
 * something new. The decision compares the cabinet's trimmed, upper-cased listing line with the
 * stored code, so the code written after an update must be that same line, or the next check
 * reports an update again. Each read or write opens its own QSettings on the path it is given, and
 * nothing is kept between calls.
 */
#include "update/UpdateCheck.h"

#include "update/ReleaseFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace pos::update {

namespace {
const QString kSection = QStringLiteral("UPDATE/UpdateCode");
const QString kSerialKey = QStringLiteral("UPDATE/ReleaseSerial");

// Adds the owner's read and write bits to those the file already has, so an execute bit survives;
// a missing file is left alone.
void makeWritable(const QString& path)
{
    QFile f(path);
    if (f.exists())
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}
} // namespace

ReleaseNames ReleaseNames::forProgram(const QString& programPath)
{
    ReleaseNames n;
    const QFileInfo fi(programPath);
    n.programPath = fi.absoluteFilePath();
    n.programName = fi.fileName();
    // Only the last suffix is dropped: "pos.v2.exe" gives "pos.v2", while a name without a suffix,
    // such as "pos", is kept whole.
    const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
    n.localIni = fi.absoluteDir().filePath(base + QStringLiteral(".INI"));
    n.dataFolder = fi.absoluteDir().filePath(QStringLiteral("Data"));
    n.controlName = UpperAscii(base + QStringLiteral(".UPI"));
    n.cabinetName = UpperAscii(base + QStringLiteral(".CAB"));
    n.signatureName = UpperAscii(base + QStringLiteral(".SIG"));
    return n;
}

QString UpperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

QString ReadUpdateCode(const QString& iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    return ini.value(kSection).toString();
}

bool WriteUpdateCode(const QString& iniPath, const QString& code)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(kSection, code);
    // QSettings may delay its write, so status() can tell of a failed one only after sync().
    ini.sync();
    return ini.status() == QSettings::NoError;
}

qint64 ReadReleaseSerial(const QString& iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    qint64 serial = 0;
    return ParseSerial(ini.value(kSerialKey).toString().trimmed(), &serial) ? serial : 0;
}

// A serial of 0 leaves the stored one untouched: with 7 stored, a call with 0 changes the code and
// later releases are still measured against 7.
bool WriteInstalledRelease(const QString& iniPath, const QString& code, qint64 serial)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(kSection, code);
    if (serial > 0)
        ini.setValue(kSerialKey, QString::number(serial));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

void PrepareLocalFiles(const ReleaseNames& names)
{
    makeWritable(names.programPath);
    if (QFileInfo::exists(names.localIni))
        makeWritable(names.localIni);
    else
        WriteUpdateCode(names.localIni, QString());
}

ListingVerdict JudgeListing(const ReleaseNames& names, const QStringList& detailed, const QStringList& bare,
                            const QString& storedCode)
{
    ListingVerdict v;
    int count = 0;
    for (const QString& name : bare) {
        const QString upper = UpperAscii(name.trimmed());
        if (upper == names.controlName || upper == names.cabinetName)
            ++count;
    }
    if (count != 2) {
        v.result = ListingVerdict::Result::FilesMissing;
        return v;
    }
    const QString stored = UpperAscii(storedCode);
    for (const QString& name : bare) {
        const QString upper = UpperAscii(name.trimmed());
        if (upper == names.controlName) {
            v.controlName = name.trimmed();
        } else if (upper == names.cabinetName) {
            // The whole line is compared, not just the name. If the stored code ends in "1024
            // POS.CAB" and the server now lists "2048 pos.cab", the upper-cased line differs and
            // counts as a new release.
            for (const QString& line : detailed) {
                const QString code = UpperAscii(line.trimmed());
                if (code.contains(upper) && code != stored) {
                    v.newCode = code;
                    v.result = ListingVerdict::Result::Update;
                    // The control file may be listed after the cabinet.
                    for (const QString& n : bare)
                        if (UpperAscii(n.trimmed()) == names.controlName)
                            v.controlName = n.trimmed();
                    return v;
                }
            }
        }
    }
    // No line differed, so the result keeps its default, Current, and newCode stays empty.
    return v;
}

QString ListedSpelling(const QStringList& bare, const QString& requested)
{
    const QString upper = UpperAscii(requested);
    for (const QString& name : bare)
        if (UpperAscii(name.trimmed()) == upper)
            return name.trimmed();
    return requested;
}

} // namespace pos::update
