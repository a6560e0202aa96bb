/*
 * Keeps the latest SQL text per file name inside one folder, skipping the disk when that text is
 * already there.
 */
#include "db/StatementTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pos::db {

QString StatementTrace::pathOf(const QString& fileName) const
{
    // Only the base name is used ("C:\\POS.SQL" gives "POS.SQL"): a trace can
    // never write outside its folder.
    QString base = fileName;
    const qsizetype cut = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        base = base.mid(cut + 1);
    // A name ending in a separator, such as "LOGS/", leaves nothing after the cut.
    if (base.isEmpty() || base == QLatin1String("..") || base == QLatin1String("."))
        base = QStringLiteral("TRACE.SQL");
    return QDir(m_folder).filePath(base);
}

void StatementTrace::write(const QString& fileName, const QString& sql) const
{
    if (m_folder.isEmpty())
        return;
    const QString path = pathOf(fileName);
    const auto last = m_written.constFind(path);
    // The existence check makes a file deleted meanwhile get written again.
    if (last != m_written.cend() && *last == sql && QFileInfo::exists(path))
        return;
    QDir().mkpath(m_folder);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(sql.toUtf8());
    file.write("\n");
    file.close();
    // Reached only once the file opened, so a failed open is tried again next time.
    m_written.insert(path, sql);
}

} // namespace pos::db
