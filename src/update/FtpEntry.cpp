/*
 * Cuts the one-line text of an FTP entry into its parts and derives the directory to change to and
 * a text for messages. Parsing reports no failure: a part whose separator is missing stays empty
 * or runs to the end of the text.
 */
#include "update/FtpEntry.h"

namespace pos::update {

QString FtpEntry::changeTo() const
{
    if (directory == QLatin1String("."))
        return QString();
    return QLatin1Char('/') + directory;
}

QString FtpEntry::display() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(directory);
}

FtpEntry ParseFtpEntry(const QString& text)
{
    // For example "u:p@h:21/pos" gives user "u", password "p", host "h", port 21 and directory
    // "pos". A length of -1 makes mid take the rest of the text.
    FtpEntry e;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    e.user = colon < 0 ? text : text.left(colon);
    if (colon >= 0) {
        const qsizetype at = text.indexOf(QLatin1Char('@'), colon + 1);
        e.password = text.mid(colon + 1, at < 0 ? -1 : at - colon - 1);
        if (at >= 0) {
            const qsizetype hostEnd = text.indexOf(QLatin1Char(':'), at + 1);
            // Without a port the host ends at the directory.
            const qsizetype end = hostEnd >= 0 ? hostEnd : text.indexOf(QLatin1Char('/'), at + 1);
            e.host = text.mid(at + 1, end < 0 ? -1 : end - at - 1);
            if (hostEnd >= 0) {
                const qsizetype portEnd = text.indexOf(QLatin1Char('/'), hostEnd + 1);
                e.portText = text.mid(hostEnd + 1, portEnd < 0 ? -1 : portEnd - hostEnd - 1);
            }
        }
    }
    bool ok = false;
    const int port = e.portText.trimmed().toInt(&ok);
    // Accepts 1 to 65535; "0", "70000" and an empty text all end as 1.
    e.port = ok && port > 0 && port < 65536 ? port : 1;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    e.directory = slash < 0 ? QString() : text.mid(slash + 1);
    return e;
}

} // namespace pos::update
