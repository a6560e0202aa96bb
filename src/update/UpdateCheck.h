#pragma once

#include <QString>
#include <QStringList>

namespace pos::update {

// The files of one program's release, named after the program file: the
// local update file beside it ("pos" -> "pos.INI") and, on the server, the
// control file (".UPI"), the cabinet (".CAB") and the signatures (".SIG").
struct ReleaseNames
{
    QString programPath;   // absolute path of the program file
    QString programName;   // its name without folder
    QString localIni;      // programPath with ".INI" as extension
    QString dataFolder;    // "Data" beside the program
    QString controlName;   // upper case, e.g. "POS.UPI"
    QString cabinetName;   // "POS.CAB"
    QString signatureName; // "POS.SIG"

    static ReleaseNames forProgram(const QString& programPath);
};

// The local update file: section UPDATE, key UpdateCode (the cabinet's
// listing line when the last release was installed or skipped) and key
// ReleaseSerial (the serial of the installed release).
QString ReadUpdateCode(const QString& iniPath);
bool WriteUpdateCode(const QString& iniPath, const QString& code);
// The installed serial; 0 when none is stored (or the text is not a serial).
qint64 ReadReleaseSerial(const QString& iniPath);
// Stores the code and, when `serial` is above 0, the serial, in one write.
bool WriteInstalledRelease(const QString& iniPath, const QString& code, qint64 serial);
// Makes the program file and its update file writable; creates the update
// file with an empty UpdateCode when it is missing.
void PrepareLocalFiles(const ReleaseNames& names);

// What the server's listings say about the release.
struct ListingVerdict
{
    enum class Result
    {
        Current,      // nothing new: the stored code matches
        Update,       // a new cabinet: newCode differs from the stored code
        FilesMissing, // not exactly one control file and one cabinet
    } result = Result::Current;
    QString controlName; // the control file as the server spells it
    QString newCode;     // the cabinet's listing line, trimmed and upper-cased
};

// Upper-cases ASCII letters only, as the update code is kept.
QString UpperAscii(const QString& text);

// Decides from the detailed listing (LIST) and the bare names (NLST): the
// control file and the cabinet must each be listed exactly once (names
// compared without regard to case); a listing line holding the cabinet's
// name that differs from the stored code makes it a new release.
ListingVerdict JudgeListing(const ReleaseNames& names, const QStringList& detailed, const QStringList& bare,
                            const QString& storedCode);

// The server's spelling of `requested` when a bare name equals it without
// regard to case; otherwise `requested` itself.
QString ListedSpelling(const QStringList& bare, const QString& requested);

} // namespace pos::update
